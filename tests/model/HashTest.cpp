/*
 * Tests an ordered map kept as a red-black tree, in which a removed entry stays with its value and
 * returns at the next operator[] lookup. HashInspector walks the nodes directly to judge colours,
 * black heights and key order, and HashLayout shows the fields from raw memory. The tests with int
 * keys cover counting, access by position, copying and clearing, and end with random steps
 * mirrored in std::map. The date tests turn to HashKeyOrder, which has to rank any double in any
 * status, because searches in the tree depend on it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "model/Hash.h"
#include "platform/OleDateTime.h"
#include "support/SelfAssignment.h"

namespace workcal {

// Reaches into the tree for the red-black checks.
template <typename K, typename V>
struct HashInspector {
    using Node = typename Hash<K, V>::h_tree;
    static const Node* Root(const Hash<K, V>& h) { return h.m_root; }
    static int SnapshotCount(const Hash<K, V>& h) { return h.m_snapshotCount; }

    // Checks the red-black rules below `node`; returns the black height, or -1 on a violation.
    static int BlackHeight(const Node* node, std::string& fault) {
        // An empty subtree counts as one black leaf. Real heights therefore start at 1, and -1 is
        // free to mean a violation.
        if (node == nullptr) {
            return 1;
        }
        if (node->m_red &&
            ((node->m_left && node->m_left->m_red) || (node->m_right && node->m_right->m_red))) {
            fault = "red node with a red child";
            return -1;
        }
        // Both sides are walked before either result is tested, so when both are faulty the text
        // left in fault is the one from the right.
        int left = BlackHeight(node->m_left, fault);
        int right = BlackHeight(node->m_right, fault);
        if (left < 0 || right < 0) {
            return -1;
        }
        if (left != right) {
            fault = "unequal black heights";
            return -1;
        }
        // A red node adds nothing. A black root with two red leaves has height 2: each leaf passes
        // on the 1 of its empty children, and the root adds 1.
        return left + (node->m_red ? 0 : 1);
    }

    // Returns an empty string when the tree is a valid red-black search tree.
    static std::string Check(const Hash<K, V>& h) {
        const Node* root = Root(h);
        if (root == nullptr) {
            return "";
        }
        // BlackHeight compares a node with its children only, so a red root with black children
        // would pass it and needs this check of its own.
        if (root->m_red) {
            return "red root";
        }
        std::string fault;
        if (BlackHeight(root, fault) < 0) {
            return fault;
        }
        std::vector<const Node*> inOrder;
        Collect(root, inOrder);
        for (size_t i = 1; i < inOrder.size(); ++i) {
            // Comparing neighbours is enough because the order is transitive. A result of 0 also
            // fails, so two nodes with equal keys are caught.
            if (HashKeyOrder<K>::Compare(inOrder[i - 1]->m_key, inOrder[i]->m_key) >= 0) {
                return "keys out of order";
            }
        }
        return "";
    }

    // Visits left, node, right, which gives ascending keys in a valid tree. Nothing is filtered,
    // so nodes of removed entries are listed too.
    static void Collect(const Node* node, std::vector<const Node*>& out) {
        if (node != nullptr) {
            Collect(node->m_left, out);
            out.push_back(node);
            Collect(node->m_right, out);
        }
    }

    static int Depth(const Node* node) {
        return node == nullptr ? 0 : 1 + std::max(Depth(node->m_left), Depth(node->m_right));
    }
};

namespace {

using IntMap = Hash<int, int>;
using Inspect = HashInspector<int, int>;

// The fields shared with the host, after the table of virtual operations.
struct HashLayout {
    void* vtable;
    int count, walkPosition, walkStep, snapshotCount;
    bool snapshotValid, includeRemoved;
    int snapshotOrder;
    void *root, *greatGrandparent, *grandparent, *parent;
    void** snapshot;
};
// Guards the memcpy against a change in size; two fields that swapped places would go unnoticed.
static_assert(sizeof(IntMap) == sizeof(HashLayout));

TEST(Hash, PositionAccessIsInKeyOrder) {
    IntMap map;
    map[5] = 50;
    map[1] = 10;
    map[3] = 30;
    ASSERT_EQ(map.GetCount(), 3);
    EXPECT_EQ(map.KeyAt(0), 1);
    EXPECT_EQ(map.KeyAt(1), 3);
    EXPECT_EQ(map.KeyAt(2), 5);
    EXPECT_EQ(map.ValueAt(2), 50);
}

TEST(Hash, RemovedEntriesStayAndComeBackWithTheirValue) {
    IntMap map;
    map[1] = 10;
    map[3] = 30;
    map[5] = 50;
    EXPECT_TRUE(map.Remove(3));
    // A second removal reports false although the node is still in the tree, and so does a key
    // that was never there.
    EXPECT_FALSE(map.Remove(3));
    EXPECT_FALSE(map.Remove(4));
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_FALSE(map.Contains(3));
    // Positions skip removed entries: with 3 gone, key 5 moves from position 2 to 1.
    EXPECT_EQ(map.KeyAt(1), 5);
    // This lookup is itself the revival. It brings back the old 30 instead of a default value and
    // raises the count to 3 again.
    EXPECT_EQ(map[3], 30);
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_TRUE(map.Contains(3));
}

TEST(Hash, OperatorBracketOnAnEmptyMapCreatesADefaultEntry) {
    Hash<int, CString> map;
    // Reading through operator[] is enough to insert the key; Contains is the query that leaves
    // the map as it was.
    EXPECT_TRUE(map[42].IsEmpty());
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_TRUE(map.Contains(42));
}

TEST(Hash, CopiesTakeOnlyLiveEntriesAndSelfAssignmentDropsRemovedNodes) {
    IntMap map;
    for (int i = 0; i < 10; ++i) {
        map[i] = i * i;
    }
    map.Remove(2);
    map.Remove(7);
    IntMap copy(map);
    EXPECT_EQ(copy.GetCount(), 8);
    EXPECT_FALSE(copy.Contains(2));
    EXPECT_EQ(copy[2], 0);  // a fresh entry: no old value came along
    // Here self-assignment is not a no-op: it keeps the live entries and drops the removed nodes.
    // Key 7 then reads 0 instead of its former 49.
    ASSIGN_TO_ITSELF(map);
    EXPECT_EQ(map.GetCount(), 8);
    EXPECT_EQ(map[7], 0);
    EXPECT_EQ(map[9], 81);
    std::vector<const HashInspector<int, int>::Node*> nodes;
    Inspect::Collect(Inspect::Root(map), nodes);
    EXPECT_EQ(nodes.size(), 9u);  // 8 kept, 7 created anew by the lookup
}

// Ascending keys are the worst case for a plain search tree, which would become a chain 1000 nodes
// deep.
TEST(Hash, AscendingInsertionKeepsTheTreeBalanced) {
    IntMap map;
    for (int i = 1; i <= 1000; ++i) {
        map[i] = i;
    }
    EXPECT_EQ(Inspect::Check(map), "");
    // A red-black tree of n nodes is at most 2 * log2(n + 1) deep, here about 19.9, so 19 levels
    // at most.
    EXPECT_LE(Inspect::Depth(Inspect::Root(map)), 2 * std::log2(1001.0));
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(map.KeyAt(i), i + 1);
    }
}

TEST(Hash, RemoveAllReturnsToANewMap) {
    IntMap map;
    for (int i = 0; i < 20; ++i) {
        map[i] = i;
    }
    // The result is not used; the call makes the map serve an access by position before the
    // snapshot fields are checked below.
    map.KeyAt(0);
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_EQ(Inspect::Root(map), nullptr);
    HashLayout layout;
    std::memcpy(&layout, static_cast<const void*>(&map), sizeof layout);
    EXPECT_EQ(layout.snapshot, nullptr);
    EXPECT_EQ(layout.snapshotOrder, 1);
    EXPECT_FALSE(layout.snapshotValid);
    map[3] = 4;
    EXPECT_EQ(map.KeyAt(0), 3);
}

// Random operation sequences mirrored in a std::map; the red-black rules and the contents are
// checked after every step. Sizes stay small: the full check is linear in the tree.
TEST(Hash, RandomOperationsMatchAStdMapAndKeepTheRedBlackRules) {
    // Fixed seeds make a failure repeatable, and the trace names the seed that caused it.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        // Even seeds draw from 65 keys, -32 to 32, and odd ones from 401. The narrow range hits
        // live and removed keys often, while the wide one lets the tree grow larger.
        const int keyRange = seed % 2 == 0 ? 64 : 400;
        std::uniform_int_distribution<int> key(-keyRange / 2, keyRange / 2);
        std::uniform_int_distribution<int> op(0, 9);
        IntMap map;
        std::map<int, int> live;
        // A key is in live or in removed, never in both, so each case that moves a key updates
        // both maps.
        std::map<int, int> removed;  // removed keys and the values they keep
        for (int step = 0; step < 1500; ++step) {
            int k = key(rng);
            switch (op(rng)) {
                case 0:
                case 1:
                case 2: {  // insert or overwrite
                    int v = static_cast<int>(rng());
                    map[k] = v;
                    live[k] = v;
                    removed.erase(k);
                    break;
                }
                case 3:
                case 4: {  // lookup through operator[]: revives removed keys
                    // Worked out before map[k] runs and before live changes: the live value if
                    // there is one, else the value kept at removal, else 0.
                    int expected = live.count(k) ? live[k] : (removed.count(k) ? removed[k] : 0);
                    ASSERT_EQ(map[k], expected);
                    live[k] = expected;
                    removed.erase(k);
                    break;
                }
                case 5:
                case 6: {
                    bool wasLive = live.count(k) > 0;
                    ASSERT_EQ(map.Remove(k), wasLive);
                    if (wasLive) {
                        removed[k] = live[k];
                        live.erase(k);
                    }
                    break;
                }
                case 7:
                    ASSERT_EQ(map.Contains(k), live.count(k) > 0);
                    break;
                case 8: {
                    ASSERT_EQ(map.GetCount(), static_cast<int>(live.size()));
                    int i = 0;
                    // std::map iterates in ascending key order, so its i-th entry is what position
                    // i must return.
                    for (const auto& [lk, lv] : live) {
                        ASSERT_EQ(map.KeyAt(i), lk);
                        ASSERT_EQ(map.ValueAt(i), lv);
                        ++i;
                    }
                    break;
                }
                default:
                    // One default step in 50 copies the map, about three times in 1500 steps. The
                    // copy lacks removed nodes, so after assigning it back the kept values are
                    // gone and the model forgets them too.
                    if (rng() % 50 == 0) {
                        IntMap copy(map);
                        map = copy;  // drops removed nodes
                        removed.clear();
                    }
                    break;
            }
            // Runs after the lookups as well, since operator[] may insert a node and rebalance the
            // tree.
            ASSERT_EQ(Inspect::Check(map), "") << "after step " << step;
            ASSERT_EQ(map.GetCount(), static_cast<int>(live.size()));
        }
    }
}

TEST(HashDateKeys, DatesAMillisecondApartAreTwoKeys) {
    Hash<COleDateTime, int> map;
    COleDateTime day(2026, 3, 2, 0, 0, 0);
    // A millisecond is about 1.16e-8 of a day, far above the spacing of doubles near this day
    // count, so the two keys really differ. The comparison must not round them together.
    COleDateTime later(day.m_dt + 0.001 / 86400.0);
    map[day] = 1;
    map[later] = 2;
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map[day], 1);
    EXPECT_EQ(map.KeyAt(1).m_dt, later.m_dt);
}

TEST(HashDateKeys, DatesThatAreNotValidNeverMatchAValidKey) {
    Hash<COleDateTime, int> map;
    for (int d = 1; d <= 20; ++d) {
        map[COleDateTime(2026, 3, d, 0, 0, 0)] = d;
    }
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    // Has the same day count as the valid key for 5 March and differs in status alone, so Contains
    // can say no only if the order looks at the status.
    COleDateTime invalid(COleDateTime(2026, 3, 5, 0, 0, 0).m_dt);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(map.Contains(null));
    EXPECT_FALSE(map.Contains(invalid));
    EXPECT_FALSE(map.Remove(invalid));
    map[null] = 100;
    map[invalid] = 200;
    COleDateTime nan(std::nan(""));
    nan.SetStatus(COleDateTime::invalid);
    map[nan] = 300;
    // Twenty valid dates plus the null, the invalid and the NaN key.
    EXPECT_EQ(map.GetCount(), 23);
    EXPECT_EQ(map[COleDateTime(2026, 3, 5, 0, 0, 0)], 5);
    EXPECT_EQ(map.ValueAt(0), 100);  // the null key first,
    EXPECT_EQ(map.ValueAt(1), 200);  // then invalid ones by day count,
    EXPECT_EQ(map.ValueAt(2), 300);  // NaN last of them,
    EXPECT_EQ(map.ValueAt(3), 1);    // then the valid dates
    EXPECT_EQ((HashInspector<COleDateTime, int>::Check(map)), "");
}

TEST(HashDateKeys, NegativeDatesOrderOnTheContinuousScale) {
    Hash<COleDateTime, int> map;
    map[COleDateTime(-0.5)] = 3;   // 30 December 1899 12:00
    map[COleDateTime(-1.75)] = 2;  // 29 December 18:00
    map[COleDateTime(-1.25)] = 1;  // 29 December 06:00
    EXPECT_EQ(map.ValueAt(0), 1);
    EXPECT_EQ(map.ValueAt(1), 2);
    EXPECT_EQ(map.ValueAt(2), 3);
}

// Every double, in either status, takes part in one strict weak order: no key is before itself,
// before is transitive, and "neither before the other" is an equivalence.
TEST(HashDateKeys, TheKeyRuleIsAStrictWeakOrderForEveryDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    const double day = COleDateTime(2026, 3, 2, 0, 0, 0).m_dt;
    // Covers values that break a naive comparison: NaN with either sign, infinities, both zeros, a
    // fraction on negative days, two times about a millisecond apart, and the first and last day
    // of the OLE date range.
    const double values[] = {std::nan(""),
                             -std::nan(""),
                             inf,
                             -inf,
                             -1e308,
                             1e308,
                             0.0,
                             -0.0,
                             0.5,
                             -0.5,
                             -1.25,
                             -1.75,
                             day,
                             day + 1e-8,
                             -657434.0,
                             2958465.0,
                             std::numeric_limits<double>::denorm_min()};
    std::vector<COleDateTime> keys;
    for (double v : values) {
        // 17 values in three statuses give 51 keys, so the triple loop below tries 132651
        // combinations.
        for (auto status : {COleDateTime::valid, COleDateTime::invalid, COleDateTime::null}) {
            COleDateTime key(v);
            key.SetStatus(status);
            keys.push_back(key);
        }
    }
    using Order = HashKeyOrder<COleDateTime>;
    auto before = [](const COleDateTime& a, const COleDateTime& b) {
        return Order::Compare(a, b) < 0;
    };
    auto same = [&](const COleDateTime& a, const COleDateTime& b) {
        return !before(a, b) && !before(b, a);
    };
    for (const COleDateTime& a : keys) {
        ASSERT_FALSE(before(a, a)) << a.m_dt;
        for (const COleDateTime& b : keys) {
            // Swapping the arguments must give the exact negative, not just the opposite sign, so
            // a result of 2 one way and -1 the other would fail.
            ASSERT_EQ(Order::Compare(a, b), -Order::Compare(b, a)) << a.m_dt << " " << b.m_dt;
            for (const COleDateTime& c : keys) {
                if (before(a, b) && before(b, c)) {
                    ASSERT_TRUE(before(a, c)) << a.m_dt << " " << b.m_dt << " " << c.m_dt;
                }
                // Equivalence has to carry over as well. If NaN counted as equal to every number,
                // 0.5 and 1e308 would both match NaN without matching each other.
                if (same(a, b) && same(b, c)) {
                    ASSERT_TRUE(same(a, c)) << a.m_dt << " " << b.m_dt << " " << c.m_dt;
                }
            }
        }
    }
}

TEST(HashDateKeys, AValidNaNOrInfinityIsAKeyOfItsOwn) {
    Hash<COleDateTime, int> map;
    const double inf = std::numeric_limits<double>::infinity();
    // Inserted first, so the NaN key is the root when the dates start to arrive and they are
    // compared with it. Plain < is false both ways for NaN, which would make the dates look equal
    // to it.
    map[COleDateTime(std::nan(""))] = -1;  // a valid status on no number
    for (int d = 1; d <= 20; ++d) {
        map[COleDateTime(2026, 3, d, 0, 0, 0)] = d;
    }
    map[COleDateTime(inf)] = 100;
    map[COleDateTime(-inf)] = -100;
    EXPECT_EQ(map.GetCount(), 23);
    for (int d = 1; d <= 20; ++d) {
        EXPECT_EQ(map[COleDateTime(2026, 3, d, 0, 0, 0)], d);
    }
    // A date that was not stored must not be taken for the NaN or infinity keys on the search
    // path.
    EXPECT_FALSE(map.Contains(COleDateTime(2026, 3, 21, 0, 0, 0)));
    EXPECT_EQ(map.ValueAt(0), -100);  // minus infinity first,
    // Minus infinity takes position 0 and the twenty dates 1 to 20, which leaves 21 for plus
    // infinity and 22 for NaN.
    EXPECT_EQ(map.ValueAt(21), 100);  // plus infinity after the dates,
    EXPECT_EQ(map.ValueAt(22), -1);   // NaN last
    EXPECT_EQ((HashInspector<COleDateTime, int>::Check(map)), "");
}

}  // namespace

}  // namespace workcal

// Hash<Key, Value>: despite its name, an ordered map, shared with the host: one red-black binary
// search tree ordered by key, with removal by marking and an on-demand snapshot of the live nodes
// in key order for access by position.
//
// The tree keeps the red-black rules after every insertion: the root is black, no red node has a
// red child, and every path from the root to a missing child holds the same number of black nodes,
// so no path is longer than 2*log2(n + 1). Balancing is top-down: findNode splits nodes with two
// red children on its way down and repairs a red node under a red parent by rotation. So even a
// lookup (operator[], Remove) restructures the tree and writes the cursor fields; only Contains
// and the position accessors leave it alone. No two operations may overlap.
//
// Removal marks a node removed and keeps it, value and all, in the tree: operator[] on that key
// revives it with its old value. The memory returns on RemoveAll, assignment or destruction.
//
// Keys are ordered by HashKeyOrder<Key>::Compare: ints by signed comparison; dates see below.
#pragma once

#include <cmath>
#include <new>
#include <utility>

#include "platform/OleDateTime.h"

namespace workcal {

// Total order of keys: negative, zero or positive as a sorts before, with or after b.
template <typename Key>
struct HashKeyOrder {
    static int Compare(const Key& a, const Key& b) { return a < b ? -1 : (b < a ? 1 : 0); }
};

// Dates are ordered by the system's strict earlier/later comparison (no half-second tolerance:
// two dates 1 ms apart are two keys). Dates that are not valid would compare as neither earlier
// nor later than anything, so they are ordered too, to keep every lookup a proper search: all
// null dates are one key and come first, then invalid dates by day count, then the valid dates.
// Day counts that are no number would compare as neither earlier nor later too, and would seem
// to equal every key: every NaN is one key, after all numbers (+/- infinity included), in both
// the invalid and the valid ranks. So the rule is a strict weak order for every double.
template <>
struct HashKeyOrder<COleDateTime> {
    static int Compare(const COleDateTime& a, const COleDateTime& b) {
        int ra = rank(a);
        int rb = rank(b);
        if (ra != rb) {
            return ra < rb ? -1 : 1;
        }
        if (ra == kNullRank) {
            return 0;
        }
        if (ra == kInvalidRank) {
            return compareNumbers(a.m_dt, b.m_dt);
        }
        return compareNumbers(continuous(a.m_dt), continuous(b.m_dt));
    }

private:
    static constexpr int kNullRank = 0;
    static constexpr int kInvalidRank = 1;
    static constexpr int kValidRank = 2;
    static int rank(const COleDateTime& d) {
        switch (d.m_status) {
            case COleDateTime::null:
                return kNullRank;
            case COleDateTime::valid:
                return kValidRank;
            default:
                return kInvalidRank;
        }
    }
    // The place of a valid date on the continuous day scale; infinities stay where they are
    // (the scale's mirror of minus infinity would be no number).
    static double continuous(double dayCount) {
        return std::isinf(dayCount) ? dayCount : ToContinuousDays(dayCount);
    }
    // Numbers in their order, every NaN one value after all of them.
    static int compareNumbers(double a, double b) {
        bool nanA = std::isnan(a);
        bool nanB = std::isnan(b);
        if (nanA || nanB) {
            return nanA == nanB ? 0 : (nanA ? 1 : -1);
        }
        return a < b ? -1 : (b < a ? 1 : 0);
    }
};

template <typename Key, typename Value>
class Hash {
public:
    class h_tree {
    public:
        explicit h_tree(const Key& key) : m_key(key) {}
        // Destroys the left subtree, then the right subtree, then the value.
        virtual ~h_tree() {
            delete m_left;
            delete m_right;
        }
        h_tree(const h_tree&) = delete;
        h_tree& operator=(const h_tree&) = delete;

        // Unlinks both children without freeing them, clears both flags and gives the node a
        // default value; the key stays.
        virtual void reset() {
            m_left = nullptr;
            m_right = nullptr;
            m_removed = false;
            m_red = false;
            m_value = Value();
        }

        bool m_removed = false;     // the entry was removed; the node stays in the tree
        bool m_red = false;         // colour; false = black
        Key m_key;                  // never changes after insertion
        Value m_value{};            // owned by the node
        h_tree* m_left = nullptr;   // subtree of smaller keys
        h_tree* m_right = nullptr;  // subtree of greater keys
    };

    Hash() = default;
    Hash(const Hash& other) { copyLiveEntries(other); }
    virtual ~Hash() { freeAll(); }

    // Removes everything, then copies the live entries of `other` in ascending key order.
    // Assigning a map to itself rebuilds it from its live entries (removed nodes disappear).
    Hash& operator=(const Hash& other) {
        if (this == &other) {
            Hash copy(other);
            RemoveAll();
            copyLiveEntries(copy);
        } else {
            RemoveAll();
            copyLiveEntries(other);
        }
        return *this;
    }

    // The value of `key`; a missing key gets a default value, a removed one comes back live with
    // the value it had.
    Value& operator[](const Key& key) {
        h_tree* node = findNode(key);
        if (node != nullptr) {
            if (node->m_removed) {
                node->m_removed = false;
                ++m_count;
                m_snapshotValid = false;
            }
            return node->m_value;
        }
        return insertNode(key, nullptr)->m_value;
    }

    // True for a live entry. A plain search: the tree is not touched.
    bool Contains(const Key& key) const {
        const h_tree* node = m_root;
        while (node != nullptr) {
            int c = HashKeyOrder<Key>::Compare(node->m_key, key);
            if (c == 0) {
                return !node->m_removed;
            }
            node = c > 0 ? node->m_left : node->m_right;
        }
        return false;
    }

    // The live value of `key`, or null, without touching the tree.
    const Value* Find(const Key& key) const {
        const h_tree* node = m_root;
        while (node != nullptr) {
            int c = HashKeyOrder<Key>::Compare(node->m_key, key);
            if (c == 0) {
                return node->m_removed ? nullptr : &node->m_value;
            }
            node = c > 0 ? node->m_left : node->m_right;
        }
        return nullptr;
    }

    // Marks the live entry of `key` removed; false when there is none.
    bool Remove(const Key& key) {
        h_tree* node = findNode(key);
        if (node == nullptr || node->m_removed) {
            return false;
        }
        node->m_removed = true;
        --m_count;
        m_snapshotValid = false;
        return true;
    }

    // Exchanges the contents of two maps (nodes, snapshot and cursor state) without copying.
    void Swap(Hash& other) noexcept {
        std::swap(m_count, other.m_count);
        std::swap(m_walkPosition, other.m_walkPosition);
        std::swap(m_walkStep, other.m_walkStep);
        std::swap(m_snapshotCount, other.m_snapshotCount);
        std::swap(m_snapshotValid, other.m_snapshotValid);
        std::swap(m_includeRemoved, other.m_includeRemoved);
        std::swap(m_snapshotOrder, other.m_snapshotOrder);
        std::swap(m_root, other.m_root);
        std::swap(m_greatGrandparent, other.m_greatGrandparent);
        std::swap(m_grandparent, other.m_grandparent);
        std::swap(m_parent, other.m_parent);
        std::swap(m_snapshot, other.m_snapshot);
    }

    // Frees all nodes and the snapshot: the state of a new map.
    void RemoveAll() {
        freeAll();
        m_count = 0;
        m_walkPosition = 0;
        m_walkStep = 0;
        m_snapshotCount = 0;
        m_snapshotValid = false;
        m_includeRemoved = false;
        m_snapshotOrder = 1;
        m_root = nullptr;
        m_greatGrandparent = nullptr;
        m_grandparent = nullptr;
        m_parent = nullptr;
        m_snapshot = nullptr;
    }

    int GetCount() const { return m_count; }

    // The i-th live entry in ascending key order, 0 <= i < GetCount().
    Key& KeyAt(int i) { return snapshotNode(i)->m_key; }
    Value& ValueAt(int i) { return snapshotNode(i)->m_value; }

    Value* Find(const Key& key) {
        return const_cast<Value*>(static_cast<const Hash&>(*this).Find(key));
    }

    // Reads the live entries in ascending key order from a starting key, without touching the
    // map (neither the tree nor the cursor fields). The map must not change while it is in use.
    class Cursor {
    public:
        // Positions on the first live entry whose key is not before `key`.
        Cursor(const Hash& map, const Key& key) {
            const h_tree* node = map.m_root;
            while (node != nullptr) {
                if (HashKeyOrder<Key>::Compare(node->m_key, key) < 0) {
                    node = node->m_right;
                } else {
                    m_path[m_depth++] = node;
                    node = node->m_left;
                }
            }
            skipRemoved();
        }
        bool AtEnd() const { return m_depth == 0; }
        // REQUIRES: !AtEnd().
        const Key& CurrentKey() const { return m_path[m_depth - 1]->m_key; }
        const Value& CurrentValue() const { return m_path[m_depth - 1]->m_value; }
        void Next() {
            step();
            skipRemoved();
        }

    private:
        void step() {
            const h_tree* node = m_path[--m_depth]->m_right;
            while (node != nullptr) {
                m_path[m_depth++] = node;
                node = node->m_left;
            }
        }
        void skipRemoved() {
            while (m_depth > 0 && m_path[m_depth - 1]->m_removed) {
                step();
            }
        }

        // The nodes whose key and right subtree are still to come, the next one on top. A
        // red-black tree of 2^32 nodes is at most 64 deep.
        const h_tree* m_path[96];
        int m_depth = 0;
    };

    // Walks the live entries in ascending key order without touching the map:
    // visit(const Key&, const Value&) for each.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        forEachLive(m_root, visit);
    }

protected:
    // Called for every node that insertNode creates.
    virtual void nodeCreated(h_tree* /*node*/) {}

    // Links `node` (or a new node for `key` when null) below m_parent.
    // REQUIRES: directly after a findNode(key) that returned null.
    virtual h_tree* insertNode(const Key& key, h_tree* node) {
        if (node == nullptr) {
            node = new h_tree(key);
            nodeCreated(node);
        }
        ++m_count;
        m_snapshotValid = false;
        if (m_root == nullptr) {
            m_root = node;
            node->m_red = false;
            return node;
        }
        if (HashKeyOrder<Key>::Compare(m_parent->m_key, key) > 0) {
            m_parent->m_left = node;
        } else {
            m_parent->m_right = node;
        }
        node->m_red = true;
        if (m_parent->m_red) {
            repair(node);
        }
        return node;
    }

    // Top-down search with restructuring: returns the node whose key equals `key`, removed or
    // not, or null; leaves the last three nodes of the path in the cursor fields (the last one
    // visited in m_parent).
    virtual h_tree* findNode(const Key& key) {
        // The cursor lives in locals during the descent and is stored on every exit and before
        // a repair, which reads it.
        h_tree* greatGrandparent = nullptr;
        h_tree* grandparent = nullptr;
        h_tree* parent = nullptr;
        h_tree* node = m_root;
        while (node != nullptr) {
            // The comparison comes first only so that the colour test reads the child the search
            // goes to next before the other one; the test itself is symmetric.
            int c = HashKeyOrder<Key>::Compare(node->m_key, key);
            h_tree* next = c > 0 ? node->m_left : node->m_right;
            h_tree* other = c > 0 ? node->m_right : node->m_left;
            // Both colours are read and combined without a branch: a search mostly meets no
            // split, and a branch on one child's colour alone would be mispredicted often.
            if (next != nullptr && other != nullptr && next->m_red + other->m_red == 2) {
                next->m_red = false;
                other->m_red = false;
                if (parent != nullptr) {
                    node->m_red = true;
                    if (parent->m_red) {
                        m_greatGrandparent = greatGrandparent;
                        m_grandparent = grandparent;
                        m_parent = parent;
                        repair(node);
                    }
                }
            }
            greatGrandparent = grandparent;
            grandparent = parent;
            parent = node;
            if (c == 0) {
                break;
            }
            node = next;
        }
        m_greatGrandparent = greatGrandparent;
        m_grandparent = grandparent;
        m_parent = parent;
        return node;
    }

private:
    // Repairs red child x under red parent m_parent with grandparent m_grandparent, rotating at
    // the grandparent's place under m_greatGrandparent. The cursor is not corrected afterwards.
    void repair(h_tree* x) {
        h_tree* p = m_parent;
        h_tree* g = m_grandparent;
        if (g == nullptr) {
            return;  // a red parent is never the root
        }
        h_tree** gPlace = placeOf(g, m_greatGrandparent);
        if (g->m_right == p) {
            if (p->m_left == x) {
                rotateRight(g->m_right);
            }
            rotateLeft(*gPlace);
        } else {
            if (p->m_right == x) {
                rotateLeft(g->m_left);
            }
            rotateRight(*gPlace);
        }
    }

    // The link that points at `node`: its parent's child field, or the root.
    h_tree** placeOf(h_tree* node, h_tree* parent) {
        if (parent == nullptr) {
            return &m_root;
        }
        return parent->m_left == node ? &parent->m_left : &parent->m_right;
    }

    // Lifts the left child of *place into its place; the two nodes exchange colours.
    static void rotateRight(h_tree*& place) {
        h_tree* n = place;
        h_tree* m = n->m_left;
        n->m_left = m->m_right;
        m->m_right = n;
        bool red = n->m_red;
        n->m_red = m->m_red;
        m->m_red = red;
        place = m;
    }

    static void rotateLeft(h_tree*& place) {
        h_tree* n = place;
        h_tree* m = n->m_right;
        n->m_right = m->m_left;
        m->m_left = n;
        bool red = n->m_red;
        n->m_red = m->m_red;
        m->m_red = red;
        place = m;
    }

    h_tree* snapshotNode(int i) {
        if (!m_snapshotValid) {
            buildSnapshot();
        }
        return m_snapshot[i];
    }

    void buildSnapshot() {
        ::operator delete(m_snapshot);
        m_snapshot = nullptr;
        int capacity = m_includeRemoved ? countNodes(m_root) : m_count;
        if (capacity > 0) {
            m_snapshot = static_cast<h_tree**>(
                ::operator new(sizeof(h_tree*) * static_cast<size_t>(capacity)));
        }
        m_snapshotCount = 0;
        m_walkPosition = 0;
        m_walkStep = 0;
        m_snapshotOrder = 1;
        appendInOrder(m_root);
        m_snapshotValid = true;
    }

    void appendInOrder(h_tree* node) {
        if (node == nullptr) {
            return;
        }
        appendInOrder(node->m_left);
        if (m_includeRemoved || !node->m_removed) {
            m_snapshot[m_snapshotCount++] = node;
        }
        appendInOrder(node->m_right);
    }

    static int countNodes(const h_tree* node) {
        return node == nullptr ? 0 : 1 + countNodes(node->m_left) + countNodes(node->m_right);
    }

    template <typename Visit>
    static void forEachLive(const h_tree* node, Visit& visit) {
        if (node == nullptr) {
            return;
        }
        forEachLive(node->m_left, visit);
        if (!node->m_removed) {
            visit(node->m_key, node->m_value);
        }
        forEachLive(node->m_right, visit);
    }

    static void collectLive(h_tree* node, h_tree** out, int& fill) {
        if (node == nullptr) {
            return;
        }
        collectLive(node->m_left, out, fill);
        if (!node->m_removed) {
            out[fill++] = node;
        }
        collectLive(node->m_right, out, fill);
    }

    // Inserts every live entry of `source` in ascending key order, with a copy of its value.
    void copyLiveEntries(const Hash& source) {
        if (source.m_count <= 0) {
            return;
        }
        auto** nodes = static_cast<h_tree**>(
            ::operator new(sizeof(h_tree*) * static_cast<size_t>(source.m_count)));
        int fill = 0;
        collectLive(source.m_root, nodes, fill);
        for (int i = 0; i < fill; ++i) {
            h_tree* node = findNode(nodes[i]->m_key);
            if (node == nullptr) {
                node = insertNode(nodes[i]->m_key, nullptr);
            } else if (node->m_removed) {
                node->m_removed = false;
                ++m_count;
                m_snapshotValid = false;
            }
            node->m_value = nodes[i]->m_value;
        }
        ::operator delete(nodes);
    }

    void freeAll() {
        delete m_root;
        m_root = nullptr;
        ::operator delete(m_snapshot);
        m_snapshot = nullptr;
    }

    int m_count = 0;                       // live (not removed) entries
    int m_walkPosition = 0;                // iteration positions for callers; reset with the
    int m_walkStep = 0;                    //   snapshot, read by no library operation
    int m_snapshotCount = 0;               // node pointers in m_snapshot
    bool m_snapshotValid = false;          // m_snapshot matches the tree
    bool m_includeRemoved = false;         // walks take removed nodes too (never set here)
    int m_snapshotOrder = 1;               // 1 ascending, anything else descending
    h_tree* m_root = nullptr;              // null when empty
    h_tree* m_greatGrandparent = nullptr;  // the last three nodes of the latest findNode's path,
    h_tree* m_grandparent = nullptr;       //   the last one visited in m_parent
    h_tree* m_parent = nullptr;
    h_tree** m_snapshot = nullptr;  // live nodes in key order, owned by the map

    template <typename K, typename V>
    friend struct HashInspector;  // tests check the red-black rules through it
};

}  // namespace workcal

/*
 * Checks the doubly linked List both through its public calls and through its raw bytes. LayoutOf
 * copies a list's memory into a ListLayout, so that the tests can read head, tail, count and the
 * unchanged flag and follow the links from node to node. Such a copy is a snapshot: its pointers
 * lead to the live list's nodes and own nothing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/List.h"
#include "platform/OleDateTime.h"

namespace workcal {

namespace {

// The fields mirror List's data members in order and type, because LayoutOf fills them by a byte
// copy. A change to List's members must be repeated here; the static_assert below compares sizes,
// not order.
template <typename T>
struct ListLayout {
    int count;
    bool unchanged;
    typename List<T>::l_list* head;
    typename List<T>::l_list* tail;
};

template <typename T>
ListLayout<T> LayoutOf(const List<T>& l) {
    static_assert(sizeof(List<T>) == sizeof(ListLayout<T>));
    ListLayout<T> layout;
    std::memcpy(&layout, static_cast<const void*>(&l), sizeof layout);
    return layout;
}

TEST(List, AddTailLinksBothWaysAndRemoveTailUnlinks) {
    List<COleDateTime> list;
    EXPECT_TRUE(list.IsEmpty());
    list.AddTail(COleDateTime(1.0));
    list.AddTail(COleDateTime(2.0));
    list.AddTail(COleDateTime(3.0));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_FALSE(LayoutOf(list).unchanged);
    EXPECT_EQ(list.GetTail().m_dt, 3.0);
    EXPECT_EQ(list.GetHead().m_dt, 1.0);
    const auto* head = LayoutOf(list).head;
    EXPECT_EQ(head->m_prev, nullptr);
    EXPECT_EQ(head->m_next->m_next, LayoutOf(list).tail);
    EXPECT_EQ(LayoutOf(list).tail->m_prev, head->m_next);
    list.RemoveTail();
    EXPECT_EQ(list.GetTail().m_dt, 2.0);
    EXPECT_EQ(LayoutOf(list).tail->m_next, nullptr);
}

TEST(List, RemovingTheOnlyNodeEmptiesHeadAndTail) {
    List<int> list;
    list.AddTail(7);
    list.RemoveTail();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(LayoutOf(list).head, nullptr);
    EXPECT_EQ(LayoutOf(list).tail, nullptr);
    EXPECT_EQ(LayoutOf(list).count, 0);
}

TEST(List, CopiesAreDeep) {
    List<int> a;
    for (int i = 0; i < 5; ++i) {
        a.AddTail(i);
    }
    // Shortening b while a still counts 5 shows that the two share no nodes. After a = b the list
    // holds 0 to 3.
    List<int> b(a);
    b.RemoveTail();
    EXPECT_EQ(a.GetCount(), 5);
    EXPECT_EQ(b.GetCount(), 4);
    a = b;
    EXPECT_EQ(a.GetTail(), 3);
    int expected = 0;
    for (auto* n = a.Head(); n != nullptr; n = n->m_next) {
        EXPECT_EQ(n->m_value, expected++);
    }
}

}  // namespace

}  // namespace workcal

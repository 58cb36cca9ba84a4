/*
 * Checks how a growable array manages its storage: when it reallocates, what its unused slots
 * hold, and how copies, removals and bad indexes behave. LayoutOf copies the raw fields of an
 * array into an ArrayLayout, so the tests can compare capacity and storage address as well as
 * elements. A data pointer obtained this way stays usable only until the array next reallocates.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/Array.h"
#include "model/WorkShift.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "support/MessageBoxRecorder.h"
#include "support/SelfAssignment.h"

namespace workcal {

namespace {

// Reads the four shared fields, in their order, as the host sees them.
template <typename T>
struct ArrayLayout {
    T* data;
    int capacity;
    int growBy;
    int count;
};

template <typename T>
ArrayLayout<T> LayoutOf(const Array<T>& a) {
    // Equal sizes keep the memcpy inside the object, but they do not prove the order of the
    // fields, which has to be kept by hand.
    static_assert(sizeof(Array<T>) == sizeof(ArrayLayout<T>));
    ArrayLayout<T> layout;
    std::memcpy(&layout, static_cast<const void*>(&a), sizeof layout);
    return layout;
}

TEST(Array, GrowsByTenSlotsOfDefaultElements) {
    Array<int> a;
    EXPECT_EQ(LayoutOf(a).data, nullptr);
    EXPECT_EQ(LayoutOf(a).growBy, 10);
    for (int i = 0; i < 10; ++i) {
        a.Add(i);
    }
    EXPECT_EQ(LayoutOf(a).capacity, 10);
    // The eleventh element finds ten slots full, so capacity rises by growBy from 10 to 20.
    a.Add(10);
    EXPECT_EQ(LayoutOf(a).capacity, 20);
    EXPECT_EQ(a.GetCount(), 11);
    for (int i = 11; i < 20; ++i) {
        EXPECT_EQ(LayoutOf(a).data[i], 0);
    }
}

TEST(Array, RemoveAllKeepsTheCapacityAndReusesSlotZero) {
    Array<CString> a;
    a.Add(L"Standard");
    a.Add(L"Night");
    a.Add(L"Two shifts");
    const CString* storage = LayoutOf(a).data;
    a.RemoveAll();
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(LayoutOf(a).capacity, 10);
    // Slot 1 held "Night": clearing resets the elements but keeps the block, so the old pointer
    // may still be read.
    EXPECT_TRUE(storage[1].IsEmpty());
    a.Add(L"Late");
    EXPECT_EQ(LayoutOf(a).data, storage);
    EXPECT_EQ(a[0], CString(L"Late"));
}

TEST(Array, GrowAddsDefaultSlotsThatLaterAddsFill) {
    Array<COleDateTime> a;
    for (int i = 0; i < 5; ++i) {
        a.Add(COleDateTime(100.5));
    }
    a.RemoveAll();
    a.Grow(3);
    // Ten slots from the first Add plus three make 13. Slots 0 to 4 held 100.5 and must read as
    // default again.
    EXPECT_EQ(LayoutOf(a).capacity, 13);
    const COleDateTime* storage = LayoutOf(a).data;
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(storage[i].m_dt, 0.0);
        EXPECT_EQ(storage[i].m_status, COleDateTime::valid);
        a.Add(COleDateTime(static_cast<double>(i)));
    }
    EXPECT_EQ(LayoutOf(a).data, storage);  // no reallocation
    EXPECT_EQ(a[12].m_dt, 12.0);
}

TEST(Array, RemoveAtMovesLaterElementsDownAndIgnoresBadIndexes) {
    Array<int> a;
    for (int i = 1; i <= 4; ++i) {
        a.Add(i);
    }
    a.RemoveAt(1);
    a.RemoveAt(-1);
    // After the first removal three elements remain, so index 3 equals the count and is already
    // out of range.
    a.RemoveAt(3);
    ASSERT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[1], 3);
    EXPECT_EQ(a[2], 4);
    EXPECT_EQ(LayoutOf(a).data[3], 0);
}

TEST(Array, BadIndexShowsTheMessageAndTouchesNothingInside) {
    MessageBoxRecorder boxes;
    Array<CWorkShift> shifts;
    CWorkShift shift;
    shift.SetStart(COleDateTime(0.25));
    shift.SetEnd(COleDateTime(0.5));
    shifts.Add(shift);
    CWorkShift& outside = shifts[-1];
    EXPECT_TRUE(outside.IsNull());
    outside.SetStart(COleDateTime(0.75));  // a write lands outside the storage
    EXPECT_TRUE(shifts[1].IsNull());       // and is gone at the next bad access
    EXPECT_TRUE(shifts[0] == shift);
    // Two boxes for the two bad accesses, [-1] and [1]; the valid shifts[0] adds none.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Texts()[0], "Attempted to access array member out-of-bounds");
    EXPECT_EQ(boxes.Types()[0], MB_OK);
}

TEST(Array, CopiesAreDeepWithTheSameShape) {
    Array<CString> a;
    for (int i = 0; i < 12; ++i) {
        a.Add(L"x");
    }
    Array<CString> b(a);
    b[0] = L"changed";
    EXPECT_EQ(a[0], CString(L"x"));
    EXPECT_EQ(LayoutOf(b).capacity, 20);
    EXPECT_EQ(b.GetCount(), 12);
    ASSIGN_TO_ITSELF(a);
    EXPECT_EQ(a.GetCount(), 12);
    Array<CString> c;
    c = b;
    EXPECT_EQ(c[0], CString(L"changed"));
    // Twelve elements plus eight fill the 20 slots exactly, so the next Add has to reallocate
    // while its argument lies in the old block.
    for (int i = 0; i < 8; ++i) {  // an element of the array itself, slots to spare
        a.Add(a[0]);
    }
    EXPECT_EQ(a[19], CString(L"x"));
    a.Add(a[19]);  // full: the copy is taken before the old storage goes
    EXPECT_EQ(a[20], CString(L"x"));
}

}  // namespace

}  // namespace workcal

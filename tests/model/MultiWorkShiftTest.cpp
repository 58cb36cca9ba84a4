/*
 * Exercises a list of work shifts filled the way a form fills it: rows go in unchecked, IsValid
 * describes the faulty ones by line number counted from 1, and Clean drops those that are null or
 * invalid. Rows builds its lists through AddDirty, because Add with a shift leaves out the very
 * rows that the cases need. The other tests cover growth of the storage, comparison, bad indexes
 * and copies.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "model/MultiWorkShift.h"
#include "support/MessageBoxRecorder.h"
#include "support/SelfAssignment.h"
#include "support/Times.h"

namespace workcal {

namespace {

// The rows of a form, an empty row being a null shift.
CMultiWorkShift Rows(std::initializer_list<CWorkShift> rows) {
    CMultiWorkShift list;
    for (const CWorkShift& row : rows) {
        list.AddDirty(row);
    }
    return list;
}

// A default-constructed shift is null, which is what IsValid and Clean take for an empty row.
const CWorkShift kEmpty;

TEST(CMultiWorkShift, IsValidReportsEachFaultByLine) {
    struct Case {
        const char* name;
        CMultiWorkShift rows;
        bool valid;
        const wchar_t* message;
    };
    const Case cases[] = {
        {"two shifts in order", Rows({Shift(8, 12), Shift(13, 17)}), true, L""},
        {"second starts where the first ends", Rows({Shift(8, 12), Shift(12, 16)}), false,
         L"Line 2 is before line 1\n"},
        {"nothing may follow midnight", Rows({Shift(22, 24), Shift(0, 6)}), false,
         L"Line 2 is before line 1\n"},
        {"nothing may follow midnight, even a shift after 00:00",
         Rows({Shift(22, 24), Shift(At(23), At(23, 30))}), false, L"Line 2 is before line 1\n"},
        {"gap in the rows", Rows({Shift(8, 12), kEmpty, Shift(13, 17)}), false,
         L"Line 3 may not be preceded by an empty line\n"},
        {"trailing empty rows", Rows({Shift(8, 12), kEmpty, kEmpty, kEmpty, kEmpty}), true, L""},
        {"end before start", Rows({Shift(17, 8)}), false, L"Line 1 is invalid\n"},
        {"From only", Rows({Shift(At(8), NullTime())}), false, L"Line 1 is invalid\n"},
        {"zero length", Rows({Shift(9, 9)}), true, L""},
        {"empty list", Rows({}), true, L""},
        {"an invalid line does not set the empty-line remark; the next is compared with it",
         Rows({Shift(8, 12), Shift(17, 8), Shift(7, 9)}), false,
         L"Line 2 is invalid\nLine 3 is before line 2\n"},
        {"the empty-line remark stays set", Rows({kEmpty, Shift(8, 9), Shift(10, 11)}), false,
         L"Line 2 may not be preceded by an empty line\n"
         L"Line 3 may not be preceded by an empty line\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text starts out non-empty, so the comparison shows that IsValid appends its remarks
        // and keeps what was there.
        CString message(L"earlier text\n");
        EXPECT_EQ(c.rows.IsValid(message), c.valid);
        EXPECT_EQ(message, CString(L"earlier text\n") + c.message);
    }
}

TEST(CMultiWorkShift, CleanKeepsTheValidShiftsInOrder) {
    // Indexes 1 and 4 are null and index 2 ends before it starts, which leaves two of the five
    // rows.
    CMultiWorkShift rows = Rows({Shift(8, 12), kEmpty, Shift(17, 8), Shift(13, 17), kEmpty});
    rows.Clean();
    ASSERT_EQ(rows.Number(), 2);
    EXPECT_TRUE(rows.ShiftAt(0) == Shift(8, 12));
    EXPECT_TRUE(rows.ShiftAt(1) == Shift(13, 17));
}

TEST(CMultiWorkShift, AddChecksButAddDirtyAndAddTimesDoNot) {
    CMultiWorkShift list;
    list.Add(kEmpty);
    list.Add(Shift(17, 8));
    EXPECT_EQ(list.Number(), 0);
    list.AddDirty(kEmpty);
    EXPECT_EQ(list.Number(), 1);
    // The overload that takes two times stores them unchecked, so 17:00 to 08:00 lands at index 1,
    // behind the empty row.
    list.Add(At(17), At(8));
    EXPECT_EQ(list.Number(), 2);
    EXPECT_TRUE(list.ShiftAt(1) == Shift(17, 8));
}

TEST(CMultiWorkShift, CapacityGrowsByTen) {
    struct Layout {
        CWorkShift* data;
        int capacity, growBy, count;
    };
    static_assert(sizeof(CMultiWorkShift) == sizeof(Layout));
    CMultiWorkShift list;
    auto layoutOf = [&list] {
        Layout layout;
        std::memcpy(&layout, static_cast<const void*>(&list), sizeof layout);
        return layout;
    };
    EXPECT_EQ(layoutOf().capacity, 0);
    list.Add(At(8), At(9));
    EXPECT_EQ(layoutOf().capacity, 10);
    // One shift is stored already, so these ten bring the count to 11; the eleventh no longer fits
    // into 10 and the capacity becomes 20.
    for (int i = 0; i < 10; ++i) {
        list.Add(At(8), At(9));
    }
    Layout layout = layoutOf();
    EXPECT_EQ(layout.capacity, 20);
    EXPECT_EQ(layout.count, 11);
    // Index 11 is the first slot past the count but lies within the capacity; it must already hold
    // a null shift.
    EXPECT_TRUE(layout.data[11].IsNull());
}

TEST(CMultiWorkShift, EqualityIsPositionalWithTimeTolerance) {
    CMultiWorkShift a = Rows({Shift(8, 12), Shift(13, 17)});
    // 0.4 / 86400.0 is 0.4 seconds as a fraction of a day, close enough for the two starts to
    // count as equal.
    CMultiWorkShift b =
        Rows({Shift(COleDateTime(At(8).m_dt + 0.4 / 86400.0), At(12)), Shift(13, 17)});
    CMultiWorkShift reversed = Rows({Shift(13, 17), Shift(8, 12)});
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != reversed);
    EXPECT_TRUE(CMultiWorkShift() == CMultiWorkShift());
    EXPECT_TRUE(a != Rows({Shift(8, 12)}));
}

TEST(CMultiWorkShift, BadIndexShowsTheMessageAndYieldsANullShift) {
    MessageBoxRecorder boxes;
    CMultiWorkShift list = Rows({Shift(8, 12)});
    EXPECT_TRUE(list.ShiftAt(list.Number()).IsNull());
    EXPECT_EQ(list.StartAt(-1).GetStatus(), COleDateTime::null);
    // Index 1 in a list of one row and index -1 each show a box of their own.
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Texts()[0], "Attempted to access array member out-of-bounds");
}

TEST(CMultiWorkShift, CopiesAreDeepAndSelfAssignmentChangesNothing) {
    CMultiWorkShift a = Rows({Shift(8, 12)});
    CMultiWorkShift b(a);
    b.Add(At(13), At(17));
    EXPECT_EQ(a.Number(), 1);
    ASSIGN_TO_ITSELF(a);
    EXPECT_EQ(a.Number(), 1);
    a = b;
    EXPECT_EQ(a.Number(), 2);
}

}  // namespace

}  // namespace workcal

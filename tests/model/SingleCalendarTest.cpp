/*
 * Pins down how a calendar holds its name, flags, weekday headers, grid cells and date exceptions,
 * and what becomes of them when it is created, assigned, copied or read out of range. Exceptions
 * are made on demand: asking a calendar for the exception of a date is enough to add an entry. The
 * grid cell is also tested alone, for what it reads from its date and what ClearCell leaves
 * behind.
 */
#include <gtest/gtest.h>

#include "model/SingleCalendar.h"
#include "support/Printers.h"
#include "support/Times.h"

namespace workcal {

namespace {

TEST(CSingleCalendar, NewCalendarIsModifiedUnusedAndEmpty) {
    CSingleCalendar c;
    EXPECT_TRUE(c.IsModified());
    EXPECT_FALSE(c.IsUsed());
    EXPECT_TRUE(c.GetName().IsEmpty());
    EXPECT_EQ(c.Exceptions().GetCount(), 0);
    for (int k = 0; k < 7; ++k) {
        EXPECT_TRUE(c.GetDay(k).Shifts().IsEmpty());
        EXPECT_FALSE(c.GetDay(k).IsSelected());
    }
    // The grid has 42 cells, six weeks of seven days, with indexes 0 to 41.
    for (int i = 0; i < 42; ++i) {
        EXPECT_EQ(c.Grid(i).m_date.GetStatus(), COleDateTime::null);
        EXPECT_FALSE(c.Grid(i).m_working);
        EXPECT_FALSE(c.Grid(i).m_exception);
        EXPECT_EQ(c.Grid(i).GetDayOfMonth(), 0);
        EXPECT_TRUE(c.Grid(i).GetText().IsEmpty());
    }
}

TEST(CSingleCalendar, AssignmentCopiesContentButKeepsTheTargetsFlags) {
    CSingleCalendar source;
    source.SetName(L"Night");
    source.SetUsed(true);
    source.SetModified(true);
    source.GetDay(1).Shifts().Add(At(22), At(0));
    source.GetDay(1).SetSelected(true);
    source.Grid(5).m_date = COleDateTime(2026, 3, 6, 0, 0, 0);
    // Called for its effect alone: it creates the entry that the assignment must carry over.
    source.Exception(COleDateTime(2026, 12, 25, 0, 0, 0));
    CSingleCalendar target;
    // A new calendar starts out modified, so the flag is lowered first. With the source's flag
    // raised, a copied flag would then show.
    target.SetModified(false);
    target = source;
    EXPECT_EQ(target.GetName(), CString(L"Night"));
    EXPECT_FALSE(target.IsUsed());
    EXPECT_FALSE(target.IsModified());
    EXPECT_EQ(target.GetDay(1).Shifts().Number(), 1);
    EXPECT_TRUE(target.GetDay(1).IsSelected());
    EXPECT_EQ(target.Grid(5).GetDayOfMonth(), 6);
    EXPECT_TRUE(target.Exceptions().Contains(COleDateTime(2026, 12, 25, 0, 0, 0)));
    CSingleCalendar copy(source);  // the copy constructor takes the flags too
    EXPECT_TRUE(copy.IsUsed());
}

TEST(CSingleCalendar, ExceptionCreatesANonWorkingEntryAndRevivesARemovedOne) {
    CSingleCalendar c;
    const COleDateTime d(2026, 5, 1, 0, 0, 0);
    EXPECT_TRUE(c.Exception(d).IsEmpty());
    EXPECT_TRUE(c.Exceptions().Contains(d));
    c.Exception(d).Add(At(9), At(11));
    // Remove hides the date from Contains but keeps its shifts, so the next Exception call brings
    // back the one from 09:00 to 11:00 and the count is 1.
    c.Exceptions().Remove(d);
    EXPECT_FALSE(c.Exceptions().Contains(d));
    EXPECT_EQ(c.Exception(d).Number(), 1);
}

TEST(CGridCell, ReadsItsDate) {
    CGridCell cell;
    cell.m_date = COleDateTime(2015, 8, 1, 0, 0, 0);
    EXPECT_EQ(cell.GetDayOfMonth(), 1);
    // 1 August 2015 was a Saturday, so the days of the week run from 1 for Sunday to 7 for
    // Saturday.
    EXPECT_EQ(cell.GetDayOfWeek(), 7);
    EXPECT_EQ(cell.GetText(), CString(L"1"));
    cell.SetSelected(true);
    cell.m_working = true;
    cell.ClearCell();
    EXPECT_EQ(cell.GetDayOfMonth(), 0);
    EXPECT_FALSE(cell.m_working);
    EXPECT_TRUE(cell.IsSelected());  // the mark stays
    // The day count outlives ClearCell, so m_dt alone does not tell whether a cell shows a date.
    EXPECT_EQ(cell.m_date.m_dt, COleDateTime(2015, 8, 1, 0, 0, 0).m_dt);
    cell.m_date = COleDateTime(5e7);  // valid status, but no calendar fields
    // -1 marks a date that has no calendar fields, as distinct from the 0 of a cleared cell.
    EXPECT_EQ(cell.GetDayOfMonth(), -1);
    EXPECT_EQ(cell.GetDayOfWeek(), -1);
    EXPECT_TRUE(cell.GetText().IsEmpty());
}

TEST(CSingleCalendar, WeekdayHeadersStartOnSunday) {
    CSingleCalendar c;
    c.GetDay(0).Shifts().Add(At(1), At(2));
    c.GetDay(6).Shifts().Add(At(3), At(4));
    EXPECT_EQ(c.GetDay(0).Shifts().StartAt(0).GetHour(), 1);
    EXPECT_EQ(c.GetDay(6).Shifts().StartAt(0).GetHour(), 3);
    EXPECT_TRUE(c.GetDay(7).Shifts().IsEmpty());  // out of range: a scratch header
    EXPECT_TRUE(c.GetDay(-1).Shifts().IsEmpty());
    // The const reference selects the const overloads, for which 7 and 42 are likewise one past
    // the last valid index.
    const CSingleCalendar& reader = c;
    EXPECT_EQ(reader.GetDay(6).Shifts().StartAt(0).GetHour(), 3);
    EXPECT_TRUE(reader.GetDay(7).Shifts().IsEmpty());
    EXPECT_EQ(reader.Grid(41).m_date.GetStatus(), COleDateTime::null);
    EXPECT_EQ(reader.Grid(42).m_date.GetStatus(), COleDateTime::null);
    // Seven headers of their own: a shift for each weekday is read back from that one alone.
    CSingleCalendar week;
    for (int k = 0; k < 7; ++k) {
        // Weekday k starts at hour k + 1, so the hour read back identifies its header: k = 6 must
        // give 7.
        week.GetDay(k).Shifts().Add(At(k + 1), At(k + 2));
    }
    for (int k = 0; k < 7; ++k) {
        ASSERT_EQ(week.GetDay(k).Shifts().Number(), 1) << k;
        EXPECT_EQ(week.GetDay(k).Shifts().StartAt(0).GetHour(), k + 1) << k;
    }
}

}  // namespace

}  // namespace workcal

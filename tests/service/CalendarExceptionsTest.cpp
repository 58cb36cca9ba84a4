/*
 * Checks how a calendar set stores exceptions for single dates and how it reads them back. Each
 * test starts from a set holding only calendar 1, writes through SetCalendarException, and then
 * looks either at the stored entries by way of calendar() or at the folded view that ranges()
 * builds from GetCalendarExceptionDates. Two equal times stand for a date without work, which is
 * why At(0), At(0) recurs. The last test goes through the grid cells instead, which must be
 * brought up to date before they are selected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "service/Calendar.h"
#include "support/CalendarFixtures.h"

namespace workcal {

namespace {

class CalendarExceptionsTest : public testing::Test {
protected:
    CalendarExceptionsTest() { set.AddNewCalendar(1, L"Standard", false); }
    CSingleCalendar& calendar() { return set.Calendar(1); }

    struct Range {
        COleDateTime from, to;
    };
    // Pairs the two parallel arrays by index, so it relies on their having the same length. The
    // set itself is not changed.
    std::vector<Range> ranges() {
        Array<COleDateTime> from, to;
        set.GetCalendarExceptionDates(1, from, to);
        std::vector<Range> out;
        for (int i = 0; i < from.GetCount(); ++i) {
            out.push_back({from[i], to[i]});
        }
        return out;
    }

    CCalendar set;
};

TEST_F(CalendarExceptionsTest, EqualTimesMarkDatesNonWorkingAndShiftsAppend) {
    // The walk takes in both end dates, so 1, 2 and 3 March get one entry each, with an empty
    // shift list because the times are equal.
    set.SetCalendarException(1, Day(2026, 3, 1), Day(2026, 3, 3), At(0), At(0));
    EXPECT_EQ(calendar().Exceptions().GetCount(), 3);
    // The first shift turns 2 March from a non-working date into a working one; its neighbours
    // from the same call keep their own empty lists.
    set.SetCalendarException(1, Day(2026, 3, 2), Day(2026, 3, 2), At(8), At(12));
    EXPECT_TRUE(calendar().Exception(Day(2026, 3, 1)).IsEmpty());
    EXPECT_EQ(calendar().Exception(Day(2026, 3, 2)).Number(), 1);
    EXPECT_TRUE(calendar().Exception(Day(2026, 3, 3)).IsEmpty());
    // Equal times add no shift, but they do not clear shifts already stored either.
    set.SetCalendarException(1, Day(2026, 3, 2), Day(2026, 3, 2), At(0), At(0));  // changes nothing
    EXPECT_EQ(calendar().Exception(Day(2026, 3, 2)).Number(), 1);
}

TEST_F(CalendarExceptionsTest, ShiftsAreAppendedNotSorted) {
    set.SetCalendarException(1, Day(2026, 3, 1), Day(2026, 3, 1), At(13), At(17));
    set.SetCalendarException(1, Day(2026, 3, 1), Day(2026, 3, 1), At(8), At(12));
    // Taken after both writes; the later shift 08:00 stays at index 1 although it starts before
    // 13:00.
    const CMultiWorkShift& shifts = calendar().Exception(Day(2026, 3, 1));
    ASSERT_EQ(shifts.Number(), 2);
    EXPECT_EQ(shifts.StartAt(0), At(13));
    EXPECT_EQ(shifts.StartAt(1), At(8));
}

TEST_F(CalendarExceptionsTest, RangesThatCannotBeWalkedChangeNothing) {
    // The first date lies after the last, so there is no date to visit.
    set.SetCalendarException(1, Day(2026, 3, 3), Day(2026, 3, 1), At(0), At(0));
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    set.SetCalendarException(1, null, null, At(0), At(0));  // "equal" null dates: no endless loop
    // 1e12 days is far past the year 9999, where the range of COleDateTime ends.
    set.SetCalendarException(1, COleDateTime(1e12), COleDateTime(1e12), At(8), At(9));
    // The day value stays a usable 1 March, before 2 March; only the status makes the range
    // unacceptable, so checking the order of the dates is not enough.
    COleDateTime invalid = Day(2026, 3, 1);
    invalid.SetStatus(COleDateTime::invalid);
    set.SetCalendarException(1, invalid, Day(2026, 3, 2), At(0), At(0));
    // One count covers the four calls above, since the calendar began without exceptions.
    EXPECT_EQ(calendar().Exceptions().GetCount(), 0);
}

TEST_F(CalendarExceptionsTest, KeysCarryTheTimeOfDayOfTheFirstDate) {
    // To cover both dates a caller has to give the last date a time no earlier than that of the
    // first, because each step adds a whole day to 06:00.
    set.SetCalendarException(1, Day(2026, 3, 1, 6), Day(2026, 3, 2), At(0), At(0));
    ASSERT_EQ(calendar().Exceptions().GetCount(), 1);  // 2 March 06:00 is after 2 March 00:00
    EXPECT_EQ(calendar().Exceptions().KeyAt(0), Day(2026, 3, 1, 6));
}

TEST_F(CalendarExceptionsTest, StepsAcrossTheEpochOnTheContinuousScale) {
    // Day 0 is 30 December 1899, so the walk visits -2, -1, 0, 1 and 2: five keys, in ascending
    // order across the change of sign.
    set.SetCalendarException(1, Day(1899, 12, 28), Day(1900, 1, 1), At(0), At(0));
    EXPECT_EQ(calendar().Exceptions().GetCount(), 5);
    EXPECT_EQ(calendar().Exceptions().KeyAt(1), Day(1899, 12, 29));
    EXPECT_EQ(calendar().Exceptions().KeyAt(2).m_dt, 0.0);
}

TEST_F(CalendarExceptionsTest, FoldsConsecutiveEqualDatesIntoRanges) {
    set.SetCalendarException(1, Day(2026, 3, 1), Day(2026, 3, 3), At(0), At(0));
    // 4 March has no entry, and this gap alone ends the first range, as the shifts on both sides
    // are equally empty.
    set.SetCalendarException(1, Day(2026, 3, 5), Day(2026, 3, 5), At(0), At(0));
    auto r = ranges();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].from, Day(2026, 3, 1));
    EXPECT_EQ(r[0].to, Day(2026, 3, 3));
    EXPECT_EQ(r[1].from, Day(2026, 3, 5));
    EXPECT_EQ(r[1].to, Day(2026, 3, 5));
}

TEST_F(CalendarExceptionsTest, DifferentShiftsStartANewRange) {
    set.SetCalendarException(1, Day(2026, 3, 1), Day(2026, 3, 1), At(0), At(0));
    set.SetCalendarException(1, Day(2026, 3, 2), Day(2026, 3, 3), At(8), At(12));
    auto r = ranges();
    // The dates follow each other without a gap, yet 1 March has no shift and 2 March has one, so
    // the range is cut between them.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].to, Day(2026, 3, 1));
    EXPECT_EQ(r[1].from, Day(2026, 3, 2));
    EXPECT_EQ(r[1].to, Day(2026, 3, 3));
}

TEST_F(CalendarExceptionsTest, EachDateIsComparedWithTheFirstDateOfItsRange) {
    // 1 March 08:00-12:00, 2 March the same but 0.4 s later, 3 March 0.8 s later: each is within
    // half a second of its neighbour, but 3 March is not within half a second of 1 March.
    set.SetCalendarException(1, Day(2026, 3, 1), Day(2026, 3, 1), At(8), At(12));
    // A COleDateTime counts in days, so 0.4 / 86400 is 0.4 seconds.
    set.SetCalendarException(1, Day(2026, 3, 2), Day(2026, 3, 2),
                             COleDateTime(At(8).m_dt + 0.4 / 86400), At(12));
    set.SetCalendarException(1, Day(2026, 3, 3), Day(2026, 3, 3),
                             COleDateTime(At(8).m_dt + 0.8 / 86400), At(12));
    auto r = ranges();
    // Comparing neighbours would give a single range, as each step is 0.4 s. Measured from 1
    // March, the third date is 0.8 s off and opens a second range.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].to, Day(2026, 3, 2));
    EXPECT_EQ(r[1].from, Day(2026, 3, 3));
}

TEST_F(CalendarExceptionsTest, NoExceptionsEmptiesTheArraysAndInvalidKeysAreLeftOut) {
    Array<COleDateTime> from, to;
    // Old content in both arrays shows that they are emptied even when there is nothing to report.
    from.Add(Day(2020, 1, 1));
    to.Add(Day(2020, 1, 1));
    set.GetCalendarExceptionDates(1, from, to);
    EXPECT_EQ(from.GetCount(), 0);
    EXPECT_EQ(to.GetCount(), 0);
    COleDateTime invalid(3.0);
    invalid.SetStatus(COleDateTime::invalid);
    // Called only for its effect: it makes an entry under the invalid key, which
    // SetCalendarException would not accept.
    calendar().Exception(invalid);
    set.SetCalendarException(1, Day(2026, 3, 1), Day(2026, 3, 1), At(0), At(0));
    auto r = ranges();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].from, Day(2026, 3, 1));
}

// A key whose day count is no number is no date: it folds into no range (it made the range
// before it end at "nan").
TEST_F(CalendarExceptionsTest, AKeyThatIsNoNumberFoldsIntoNoRange) {
    set.SetCalendarException(1, COleDateTime(46084.0), COleDateTime(46084.0), At(0), At(0));
    // NaN compares false with every number, so tests for order or distance cannot be relied on to
    // reject this key.
    calendar().Exception(COleDateTime(std::numeric_limits<double>::quiet_NaN()));
    auto r = ranges();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].from.m_dt, 46084.0);
    EXPECT_EQ(r[0].to.m_dt, 46084.0);
}

TEST_F(CalendarExceptionsTest, TimesOfOneDate) {
    set.SetCalendarException(1, Day(2026, 3, 2), Day(2026, 3, 2), At(8), At(12));
    set.SetCalendarException(1, Day(2026, 3, 2), Day(2026, 3, 2), At(13), At(17));
    set.SetCalendarException(1, Day(2026, 3, 3), Day(2026, 3, 3), At(0), At(0));
    Array<COleDateTime> from, to;
    // Starts as false, so the first check proves that the call sets it.
    bool working = false;
    set.GetCalendarExceptionTimes(1, working, Day(2026, 3, 2), from, to);
    EXPECT_TRUE(working);
    ASSERT_EQ(from.GetCount(), 2);
    EXPECT_EQ(from[1], At(13));
    EXPECT_EQ(to[1], At(17));
    // The arrays still hold the two shifts of 2 March, so the count of 0 below shows that they
    // were cleared.
    set.GetCalendarExceptionTimes(1, working, Day(2026, 3, 3), from, to);
    EXPECT_FALSE(working);
    EXPECT_EQ(from.GetCount(), 0);
    // A date without an exception gives the same answer as a non-working one; only Contains tells
    // them apart.
    set.GetCalendarExceptionTimes(1, working, Day(2026, 3, 4), from, to);
    EXPECT_FALSE(working);
    EXPECT_FALSE(calendar().Exceptions().Contains(Day(2026, 3, 4)));  // no entry was added
}

TEST_F(CalendarExceptionsTest, RemoveSelectedExceptionsGivesDatesBackToTheirWeek) {
    set.SetDate(Day(2026, 3, 1));  // March 2026 begins on a Sunday: cell i is the (i+1)th
    set.SetCalendarException(1, Day(2026, 3, 10), Day(2026, 3, 10), At(0), At(0));
    set.SetCalendarException(1, Day(2026, 3, 20), Day(2026, 3, 20), At(0), At(0));
    // The cells take their exception marks here, so this must come after the exceptions are set
    // and before the marks are read.
    set.UpdateCells();
    // A new set already asks for an update; clearing that first lets the last check prove that the
    // removal asks for one.
    set.MarkCalendarUpdated(true);
    calendar().Grid(8).SetSelected(true);   // 9 March: no exception
    calendar().Grid(9).SetSelected(true);   // 10 March: exception
    calendar().Grid(40).SetSelected(true);  // no date
    ASSERT_TRUE(calendar().Grid(9).m_exception);
    set.RemoveSelectedExceptions();
    EXPECT_FALSE(calendar().Exceptions().Contains(Day(2026, 3, 10)));
    // 20 March has an exception too but was not selected, so it is kept.
    EXPECT_TRUE(calendar().Exceptions().Contains(Day(2026, 3, 20)));
    EXPECT_FALSE(calendar().Grid(9).m_exception);
    EXPECT_TRUE(calendar().Grid(9).IsSelected());  // the selection stays
    EXPECT_TRUE(set.IsCalendarUpdateNeeded());
}

}  // namespace

}  // namespace workcal

/*
 * Checks the month view's state without drawing it: which dates and working flags land in the 42
 * cells, how the shown month moves within the navigable years, and which cell or header a point
 * hits. Most tests change the calendar's shifts, exceptions or date first and then read the cells
 * that SetDate filled. Cells run row by row from Sunday, so a cell's index modulo 7 is its weekday
 * column, and a cell outside the month holds a null date.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "service/Calendar.h"
#include "support/CalendarFixtures.h"
#include "support/CalendarTestAccess.h"

namespace workcal {

namespace {

// The tests share calendar 1 with an office week, and cell() reads its grid. No current calendar
// is chosen here, yet SetDate is expected to fill calendar 1.
class MonthGridTest : public testing::Test {
protected:
    MonthGridTest() {
        set.AddNewCalendar(1, L"Standard", false);
        AddOfficeWeek(set, 1);
    }
    CGridCell& cell(int i) { return set.Calendar(1).Grid(i); }

    // Declared before set, because members are constructed in order and destroyed in reverse: the
    // clock is in place for the whole life of the calendar.
    ScopedLocalTime clock{2026, 12, 22, 9, 0, 0};
    CCalendar set;
};

TEST_F(MonthGridTest, FebruaryTwentyFifteenFillsTheFirstFourRows) {
    // Any day selects its month. The 1st is a Sunday, so day d sits in cell d - 1 and the 28 days
    // end exactly with row 3.
    set.SetDate(Day(2015, 2, 10));
    for (int i = 0; i < 28; ++i) {
        EXPECT_EQ(cell(i).GetDayOfMonth(), i + 1);
    }
    for (int i = 28; i < 42; ++i) {
        EXPECT_EQ(cell(i).m_date.GetStatus(), COleDateTime::null);
        EXPECT_FALSE(set.IsCellValid(i));
    }
}

TEST_F(MonthGridTest, AugustTwentyFifteenStartsOnSaturday) {
    // The 1st takes cell 6, so day d sits in cell d + 5 and the 31st in cell 36.
    set.SetDate(Day(2015, 8, 1));
    EXPECT_EQ(cell(6).GetDayOfMonth(), 1);
    EXPECT_EQ(cell(36).GetDayOfMonth(), 31);
    for (int i : {0, 5, 37, 41}) {
        EXPECT_EQ(cell(i).GetDayOfMonth(), 0) << i;
    }
    EXPECT_TRUE(cell(9).m_working);   // Tuesday 4 August
    EXPECT_FALSE(cell(6).m_working);  // a Saturday
    EXPECT_FALSE(cell(6).m_exception);
}

TEST_F(MonthGridTest, ExceptionsShowInTheirCells) {
    // Equal start and end times make a free day, while 9 to 11 makes a working one. Both are set
    // before SetDate, which fills the cells from them.
    set.SetCalendarException(1, Day(2015, 8, 4), Day(2015, 8, 4), At(0), At(0));
    set.SetCalendarException(1, Day(2015, 8, 8), Day(2015, 8, 8), At(9), At(11));
    set.SetDate(Day(2015, 8, 1));
    EXPECT_TRUE(cell(9).m_exception);
    EXPECT_FALSE(cell(9).m_working);  // non-working although a Tuesday
    EXPECT_TRUE(cell(13).m_exception);
    EXPECT_TRUE(cell(13).m_working);  // a working Saturday
}

TEST_F(MonthGridTest, SetDateKeepsTheDayAndTimeAndIncrementDateResetsThem) {
    set.SetDate(Day(2021, 3, 17, 14, 30));
    EXPECT_EQ(set.GetCurrentDate(), Day(2021, 3, 17, 14, 30));
    EXPECT_EQ(cell(1).GetDayOfMonth(), 1);  // March 2021 begins on a Monday
    // A step of zero months still moves to the 1st at midnight.
    set.IncrementDate(0);
    EXPECT_EQ(set.GetCurrentDate(), Day(2021, 3, 1));
    COleDateTime invalid = Day(2021, 5, 1);
    invalid.SetStatus(COleDateTime::invalid);
    set.SetDate(invalid);
    EXPECT_EQ(set.GetCurrentDate(), Day(2021, 3, 1));
}

TEST_F(MonthGridTest, IncrementDateStaysWithinNineteenNinetyToTwentyTwentyNine) {
    struct Case {
        COleDateTime shown;
        int months;
        COleDateTime expected;
    };
    // A step past either end leaves the date alone. Otherwise months carry across years: June 2026
    // less 30 months is December 2023.
    const Case cases[] = {
        {Day(1990, 1, 1), -1, Day(1990, 1, 1)},    {Day(2029, 12, 1), 1, Day(2029, 12, 1)},
        {Day(1995, 3, 1), -13, Day(1994, 2, 1)},   {Day(2028, 12, 1), 12, Day(2029, 12, 1)},
        {Day(2026, 12, 15), 1, Day(2027, 1, 1)},   {Day(2026, 1, 15), -1, Day(2025, 12, 1)},
        {Day(2026, 6, 15), -30, Day(2023, 12, 1)},
    };
    for (const Case& c : cases) {
        set.SetDate(c.shown);
        set.IncrementDate(c.months);
        EXPECT_EQ(set.GetCurrentDate(), c.expected) << c.months;
    }
}

TEST_F(MonthGridTest,
       TheHostsNavigationYearsBoundIncrementDateAndWindowsOutsideTheDatesAreIgnored) {
    EXPECT_EQ(set.GetFirstNavigationYear(), 1990);
    EXPECT_EQ(set.GetNavigationYearCount(), 40);
    set.SetNavigationYears(1990, 57);  // to 2046
    set.SetDate(Day(2029, 12, 1));
    set.IncrementDate(1);
    EXPECT_EQ(set.GetCurrentDate(), Day(2030, 1, 1));
    set.SetDate(Day(2046, 12, 1));
    set.IncrementDate(1);
    EXPECT_EQ(set.GetCurrentDate(), Day(2046, 12, 1)) << "the last month";
    // In turn: no years at all, a start before year 100, an end at 9990 + 11 - 1 = 10000, and a
    // negative count. Each must leave both stored values as they were.
    const std::pair<int, int> refused[] = {{1990, 0}, {99, 10}, {9990, 11}, {2000, -3}};
    for (const auto& [first, years] : refused) {
        set.SetNavigationYears(first, years);
        EXPECT_EQ(set.GetFirstNavigationYear(), 1990) << first << " " << years;
        EXPECT_EQ(set.GetNavigationYearCount(), 57) << first << " " << years;
    }
    // The latest window that fits: its last year is 9990 + 10 - 1 = 9999.
    set.SetNavigationYears(9990, 10);
    EXPECT_TRUE(set.IsNavigationYear(9999));
    EXPECT_FALSE(set.IsNavigationYear(9989));
    CCalendar copy(set);
    EXPECT_EQ(copy.GetFirstNavigationYear(), 9990) << "a copy keeps them";
}

TEST_F(MonthGridTest, HitTestsOnTheHimetricBands) {
    const CRect client(0, 0, 700, -600);
    // The last two arguments are the band's start and its height as fractions of the view: 0.07 of
    // 600 is 42, and y falls towards the bottom.
    EXPECT_EQ(CCalendarTestAccess::BarRect(set, client, 0, 0.07), CRect(0, 0, 700, -42));
    EXPECT_EQ(CCalendarTestAccess::BarRect(set, client, 0.07, 0.93), CRect(0, -42, 700, -600));
    EXPECT_EQ(set.GetDay(CPoint(350, -10), client), 3);
    EXPECT_EQ(set.GetDay(CPoint(0, -42), client), 0);
    EXPECT_EQ(set.GetCell(CPoint(0, -42), client), -1);  // the common edge is the header's
    EXPECT_EQ(set.GetCell(CPoint(0, -43), client), 0);
    EXPECT_EQ(set.GetCell(CPoint(699, -599), client), 41);
    EXPECT_EQ(set.GetDay(CPoint(0, 0), client), -1);        // the top edge is no band's
    // Rows are 558 / 6 = 93 high, so the bottom edge gives (600 - 42) / 93 = 6 and cell 6 * 7 + 3
    // = 45. A hit can therefore exceed 41, and callers must not index the grid with it unchecked.
    EXPECT_EQ(set.GetCell(CPoint(350, -600), client), 45);  // the lower boundary: row 6
    EXPECT_EQ(set.GetCell(CPoint(350, -601), client), -1);
    EXPECT_EQ(set.GetCell(CPoint(700, -300), client), -1);
    EXPECT_EQ(set.GetDay(CPoint(-1, -10), client), -1);
}

TEST_F(MonthGridTest, CurrentItemQueries) {
    set.SetDate(Day(2015, 2, 1));
    CCalendarTestAccess::SetCurrentItem(set, 3);
    EXPECT_TRUE(set.IsCellCurrent());
    EXPECT_FALSE(set.IsDayCurrent());
    CCalendarTestAccess::SetCurrentItem(set, 30);  // a cell without a date
    EXPECT_FALSE(set.IsCellCurrent());
    // Headers follow the 42 cells in the item numbering, so 48 is header 6, Saturday.
    CCalendarTestAccess::SetCurrentItem(set, 48);
    EXPECT_TRUE(set.IsDayCurrent());
    EXPECT_FALSE(set.IsCellCurrent());
    EXPECT_TRUE(set.IsDayValid(6));
    EXPECT_FALSE(set.IsDayValid(7));
}

TEST_F(MonthGridTest, SwitchingCalendarsShowsTheSameMonth) {
    set.SetDate(Day(2015, 8, 1));
    set.AddNewCalendar(2, L"Empty", false);
    set.SetCurrentCalendar(2);
    EXPECT_EQ(set.Calendar(2).Grid(6).GetDayOfMonth(), 1);
    // Cell 9 is Tuesday 4 August, a working day in calendar 1 but not here, as calendar 2 has no
    // shifts.
    EXPECT_FALSE(set.Calendar(2).Grid(9).m_working);
}

TEST_F(MonthGridTest, WithoutACurrentCalendarNothingIsCreatedForMinusOne) {
    CCalendar empty;
    empty.SetDate(Day(2015, 8, 1));
    empty.IncrementDate(1);
    empty.UpdateCells();
    // Cell 6 has a date in August 2015 and in September alike, so only the lack of a calendar
    // makes it invalid.
    EXPECT_FALSE(empty.IsCellValid(6));
    EXPECT_FALSE(empty.IsCellCurrent());
    empty.RemoveSelectedExceptions();
    empty.SetCurrentCalendar(-1);
    empty.SetCurrentCalendar(12);  // stored, though no calendar 12 exists
    EXPECT_EQ(empty.GetCurrentCalendar(), 12);
    empty.UpdateCells();
    // The calls above must not insert a calendar while looking one up, neither for -1 nor for the
    // stored 12.
    EXPECT_EQ(empty.GetNumCalendars(), 0);
    EXPECT_FALSE(empty.Calendars().Contains(-1));
    EXPECT_FALSE(empty.Calendars().Contains(12));
}

// Each weekday's pattern lives in its own header and decides its own grid column, Sunday
// first: a header mix-up would move the working days to other columns.
TEST_F(MonthGridTest, EachWeekdayPatternDrivesItsOwnHeaderAndColumn) {
    for (int weekday = DataCalendar::Sunday; weekday <= DataCalendar::Saturday; ++weekday) {
        SCOPED_TRACE(weekday);
        // A new set for each weekday, so that no shift from an earlier pass remains.
        CCalendar only;
        only.AddNewCalendar(7, L"One day a week", false);
        only.SetCalendarShift(7, static_cast<DataCalendar::WeekDay>(weekday), At(8), At(9));
        only.SetCurrentCalendar(7);
        only.SetDate(Day(2026, 3, 1));  // the 1st is a Sunday: row 0 holds the 1st to the 7th
        for (int k = 0; k < 7; ++k) {
            // Weekdays count from 1 for Sunday but headers and columns from 0, hence weekday - 1:
            // Wednesday, 4, must fill only header 3 and cell 3.
            EXPECT_EQ(only.Calendar(7).GetDay(k).Shifts().IsEmpty(), k != weekday - 1) << k;
            EXPECT_EQ(only.Calendar(7).Grid(k).m_working, k == weekday - 1) << k;
            EXPECT_EQ(only.Calendar(7).Grid(k).GetDayOfWeek(), k + 1);
        }
    }
}

}  // namespace

}  // namespace workcal

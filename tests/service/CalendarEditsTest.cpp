// Edits that give a weekday or dates exactly the list asked for.
#include <gtest/gtest.h>

#include "service/CalendarEdits.h"
#include "support/CalendarFixtures.h"

namespace workcal {

namespace {

// Checks the functions that replace or remove a calendar's exceptions and weekday shifts, working
// on a calendar set in memory that the fixture fills anew for each test. An edit is judged by what
// the set then reports: the working-time list through WorkedOn, and the stored exceptions and
// shifts directly. Shifts builds the lists to pass in from whole hours, with an end of 24 wrapped
// to 0, that is midnight. An empty list asks for non-working time.
CMultiWorkShift Shifts(std::initializer_list<std::pair<int, int>> hours) {
    CMultiWorkShift list;
    for (const auto& [from, to] : hours) {
        list.Add(At(from), At(to % 24));
    }
    return list;
}

class CalendarEdits : public testing::Test {
protected:
    void SetUp() override {
        m_set.AddNewCalendar(1, L"Office", false);
        AddOfficeWeek(m_set, 1);
        // 14 March 2026 is a Saturday, free in the weekly pattern, and gets work; the 16th is a
        // Monday and loses it. Equal times, 0:00 to 0:00, mark a date as non-working.
        m_set.SetCalendarException(1, Day(2026, 3, 14), Day(2026, 3, 14), At(9), At(13));
        m_set.SetCalendarException(1, Day(2026, 3, 16), Day(2026, 3, 16), At(0), At(0));
    }
    // The shifts of a date as the working-time list has them, hours only.
    std::vector<std::string> WorkedOn(COleDateTime date) {
        List<COleDateTime> times;
        // The window is one day long. Starts and ends alternate in the list, so two entries are
        // one shift and four are two.
        m_set.GetCalendarTimeList(1, date, date + COleDateTimeSpan(1.0), times);
        return Moments(times);
    }
    CCalendar m_set;
};

TEST_F(CalendarEdits, NonWorkingReplacesShiftsOfTheDatesOwn) {
    EXPECT_EQ(
        ReplaceCalendarExceptions(m_set, 1, Day(2026, 3, 13), Day(2026, 3, 16), CMultiWorkShift()),
        1);  // only the 14th had shifts of its own
    for (int day = 13; day <= 16; ++day) {
        SCOPED_TRACE(day);
        EXPECT_TRUE(WorkedOn(Day(2026, 3, day)).empty());
    }
    // A save reads the dates back as one non-working range.
    Array<COleDateTime> from;
    Array<COleDateTime> to;
    m_set.GetCalendarExceptionDates(1, from, to);
    // The 14th and 16th were entered separately, yet the four days must come back joined, with no
    // older entry left beside them.
    ASSERT_EQ(from.GetCount(), 1);
    EXPECT_EQ(from[0], Day(2026, 3, 13));
    EXPECT_EQ(to[0], Day(2026, 3, 16));
}

TEST_F(CalendarEdits, ShiftsReplaceWhatADateHad) {
    EXPECT_EQ(
        ReplaceCalendarExceptions(m_set, 1, Day(2026, 3, 14), Day(2026, 3, 14), Shifts({{6, 14}})),
        1);
    EXPECT_EQ(WorkedOn(Day(2026, 3, 14)),
              (std::vector<std::string>{"2026-03-14 06:00:00", "2026-03-14 14:00:00"}));
}

TEST_F(CalendarEdits, ARemovedDateComesBackWithNothingOfItsOldShifts) {
    // Two of the three dates had an exception; the 15th had none and is not counted.
    EXPECT_EQ(RemoveCalendarExceptions(m_set, 1, Day(2026, 3, 14), Day(2026, 3, 16)), 2);
    EXPECT_TRUE(WorkedOn(Day(2026, 3, 14)).empty()) << "a Saturday of the weekly pattern";
    EXPECT_EQ(WorkedOn(Day(2026, 3, 16)).size(), 4u) << "a Monday of the weekly pattern";
    // Makes the date an exception again, because shifts left behind by the removal would only
    // reappear then.
    ReplaceCalendarExceptions(m_set, 1, Day(2026, 3, 14), Day(2026, 3, 14), CMultiWorkShift());
    EXPECT_TRUE(WorkedOn(Day(2026, 3, 14)).empty());
    // Starts as true so that the false below must come from the call.
    bool working = true;
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    m_set.GetCalendarExceptionTimes(1, working, Day(2026, 3, 14), starts, ends);
    EXPECT_FALSE(working) << "the old 09:00-13:00 stays gone";
}

TEST_F(CalendarEdits, AWeekdayGetsExactlyTheNewList) {
    ReplaceCalendarShifts(m_set, 1, DataCalendar::Monday, Shifts({{6, 10}, {11, 15}}));
    ReplaceCalendarShifts(m_set, 1, DataCalendar::Friday, CMultiWorkShift());
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    m_set.GetCalendarShifts(1, DataCalendar::Monday, starts, ends);
    ASSERT_EQ(starts.GetCount(), 2);
    EXPECT_EQ(starts[0], At(6));
    EXPECT_EQ(ends[1], At(15));
    m_set.GetCalendarShifts(1, DataCalendar::Friday, starts, ends);
    EXPECT_EQ(starts.GetCount(), 0);
    // 9 March is a Monday without an exception, so the new pattern has to show in the working-time
    // list as well, not just in the stored shifts.
    EXPECT_EQ(WorkedOn(Day(2026, 3, 9)).front(), "2026-03-09 06:00:00") << "the index follows";
}

TEST_F(CalendarEdits, UnknownCalendarsAndBadArgumentsChangeNothing) {
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(
        ReplaceCalendarExceptions(m_set, 2, Day(2026, 3, 1), Day(2026, 3, 2), CMultiWorkShift()),
        0);
    EXPECT_EQ(ReplaceCalendarExceptions(m_set, 1, invalid, Day(2026, 3, 2), CMultiWorkShift()), 0);
    EXPECT_EQ(RemoveCalendarExceptions(m_set, 2, Day(2026, 3, 14), Day(2026, 3, 14)), 0);
    ReplaceCalendarShifts(m_set, 2, DataCalendar::Monday, Shifts({{6, 10}}));
    // The cast forces an eighth weekday past the type check; the edit must ignore it.
    ReplaceCalendarShifts(m_set, 1, static_cast<DataCalendar::WeekDay>(8), Shifts({{6, 10}}));
    // Editing the unknown calendar 2 must not create it, and the 14th keeps its one shift, a start
    // and an end.
    EXPECT_EQ(m_set.GetNumCalendars(), 1);
    EXPECT_EQ(WorkedOn(Day(2026, 3, 14)).size(), 2u);
}

}  // namespace

}  // namespace workcal

/*
 * Checks the set of calendars as a whole: its starting state, adding, listing and deleting, the
 * choice of the current calendar, copying and assignment, and weekly shifts. Calendars are kept in
 * a map by id, and deleting one only marks its entry, so adding the same id again brings the old
 * content back. Lookups and writes under an unknown id must leave the map as it was, which the
 * tests check both by the count of live calendars and in the map itself.
 */
#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "service/Calendar.h"
#include "support/CalendarFixtures.h"
#include "support/CalendarTestAccess.h"

namespace workcal {

namespace {

class CalendarSetTest : public testing::Test {
protected:
    // Fixes the local time before a test body constructs its set, so the starting date can be
    // compared to the second.
    ScopedLocalTime clock{2026, 12, 22, 14, 43, 21};
};

TEST_F(CalendarSetTest, NewSetIsEmptyWithoutCurrentCalendar) {
    CCalendar set;
    EXPECT_EQ(set.GetNumCalendars(), 0);
    EXPECT_EQ(set.GetCurrentCalendar(), -1);
    EXPECT_FALSE(set.IsValid());
    // A new set asks for an update from the start, until MarkCalendarUpdated(true) says otherwise.
    EXPECT_TRUE(set.IsCalendarUpdateNeeded());
    EXPECT_TRUE(set.GetCurrentDate() == COleDateTime(2026, 12, 22, 14, 43, 21));
    EXPECT_EQ(CCalendarTestAccess::CurrentItem(set), 0);
    EXPECT_FALSE(CCalendarTestAccess::Focus(set));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(CCalendarTestAccess::Box(set, i).shift.IsNull());
    }
    const LOGFONTW& font = CCalendarTestAccess::Font(set);
    // In a LOGFONT a negative height means the height of the characters rather than of the cell,
    // and weight 0 leaves the weight to the default.
    EXPECT_EQ(font.lfHeight, -260);
    EXPECT_EQ(font.lfWeight, 0);
    EXPECT_STREQ(font.lfFaceName, L"Arial");
}

TEST_F(CalendarSetTest, AddListAndDelete) {
    CCalendar set;
    set.AddNewCalendar(7, L"A", false);
    set.AddNewCalendar(3, L"B", true);
    EXPECT_EQ(set.GetNumCalendars(), 2);
    EXPECT_EQ(set.GetCurrentCalendar(), 3);
    Array<int> ids;
    Array<CString> names;
    // Old entries show that the listing replaces what the arrays held instead of adding to it.
    ids.Add(99);
    names.Add(L"stale");
    set.GetCalendarIds(ids, names);
    ASSERT_EQ(ids.GetCount(), 2);
    // The list runs by ascending id, not in the order of adding, and a name has the same index as
    // its id.
    EXPECT_EQ(ids[0], 3);
    EXPECT_EQ(ids[1], 7);
    EXPECT_EQ(names[0], CString(L"B"));
    EXPECT_EQ(names[1], CString(L"A"));
    EXPECT_TRUE(set.Calendar(3).IsUsed());
    // Adding a calendar does not count as modifying it.
    EXPECT_FALSE(set.IsCalendarModified(3));

    set.DeleteCalendar(5);  // not in the set, not current: nothing
    EXPECT_EQ(set.GetNumCalendars(), 2);
    EXPECT_EQ(set.GetCurrentCalendar(), 3);
    set.DeleteCalendar(3);
    // The current calendar was deleted, so the one left takes its place; once that is gone too,
    // there is none and the id is -1.
    EXPECT_EQ(set.GetCurrentCalendar(), 7);
    set.DeleteCalendar(7);
    EXPECT_EQ(set.GetCurrentCalendar(), -1);
    EXPECT_EQ(set.GetNumCalendars(), 0);
}

// With several calendars left, the smallest live id becomes current: not the largest, not the
// next one after the deleted id, and not an id deleted earlier (still a marked node of the map).
TEST_F(CalendarSetTest, DeletingTheCurrentCalendarMakesTheSmallestRemainingIdCurrent) {
    CCalendar set;
    for (int id : {7, 3, 9, 5, 11}) {
        set.AddNewCalendar(id, L"x", false);
    }
    set.SetCurrentCalendar(9);
    // Leaves a marked entry with the smallest id, which the steps below must pass over.
    set.DeleteCalendar(3);  // not current: the current calendar stays
    EXPECT_EQ(set.GetCurrentCalendar(), 9);
    struct Step {
        int deleted;
        int current;
    };
    // After 3 is gone, 5, 7, 9 and 11 are left. Deleting 9 gives 5, not its successor 11; then 7
    // and 11 follow, and the last deletion leaves -1.
    const Step steps[] = {{9, 5}, {5, 7}, {7, 11}, {11, -1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.deleted);
        set.DeleteCalendar(step.deleted);
        EXPECT_EQ(set.GetCurrentCalendar(), step.current);
    }
}

TEST_F(CalendarSetTest, RepeatedListingDoesNotGrowTheHostsArrays) {
    CCalendar set;
    for (int id = 1; id <= 3; ++id) {
        set.AddNewCalendar(id, L"x", false);
    }
    Array<int> ids;
    Array<CString> names;
    for (int i = 0; i < 5; ++i) {
        set.GetCalendarIds(ids, names);
    }
    // Without emptying, five listings would give 15 entries. The capacity also shows that the
    // storage itself did not grow from call to call.
    EXPECT_EQ(ids.GetCapacity(), 3);
    EXPECT_EQ(names.GetCapacity(), 3);
    EXPECT_EQ(ids.GetCount(), 3);
}

TEST_F(CalendarSetTest, ReAddingADeletedCalendarRevivesItsContent) {
    CCalendar set;
    set.AddNewCalendar(7, L"A", false);
    set.SetCalendarShift(7, DataCalendar::Monday, At(8), At(12));
    set.SetCalendarException(7, Day(2026, 12, 25), Day(2026, 12, 25), At(0), At(0));
    set.DeleteCalendar(7);
    // Sets the name and the used flag anew but leaves shifts and exceptions from before the
    // deletion, so a caller cannot count on an empty calendar under a reused id.
    set.AddNewCalendar(7, L"C", true);
    EXPECT_EQ(set.Calendar(7).GetName(), CString(L"C"));
    // GetDay counts from 0, and index 1 is the Monday written above.
    EXPECT_EQ(set.Calendar(7).GetDay(1).Shifts().Number(), 1);
    EXPECT_TRUE(set.Calendar(7).Exceptions().Contains(Day(2026, 12, 25)));
    EXPECT_TRUE(set.Calendar(7).IsUsed());
}

TEST_F(CalendarSetTest, FindCalendarSeesOnlyLiveCalendarsAndCreatesNothing) {
    CCalendar set;
    set.AddNewCalendar(7, L"A", false);
    set.AddNewCalendar(3, L"B", false);
    set.DeleteCalendar(3);
    // Looking up through a const reference keeps the test to what a reader without write access
    // can call.
    const CCalendar& reader = set;
    ASSERT_NE(reader.FindCalendar(7), nullptr);
    EXPECT_EQ(reader.FindCalendar(7)->GetName(), CString(L"A"));
    EXPECT_EQ(reader.FindCalendar(3), nullptr);  // deleted: not revived
    EXPECT_EQ(reader.FindCalendar(5), nullptr);  // unknown: not created
    EXPECT_EQ(set.GetNumCalendars(), 1);
    // Asked of the map directly, because the count above leaves out entries that are only marked
    // as deleted.
    EXPECT_FALSE(set.Calendars().Contains(5));
}

TEST_F(CalendarSetTest, CopyCalendarTakesContentButKeepsNameAndFlags) {
    CCalendar set;
    set.AddNewCalendar(3, L"Source", false);
    AddOfficeWeek(set, 3);
    set.SetCalendarException(3, Day(2026, 1, 1), Day(2026, 1, 1), At(0), At(0));
    // Used, unlike the source, so a flag taken over from calendar 3 would show.
    set.AddNewCalendar(7, L"Target", true);
    set.Calendar(7).SetModified(true);
    // The target comes first, the source second.
    set.CopyCalendar(7, 3);
    CSingleCalendar& target = set.Calendar(7);
    EXPECT_EQ(target.GetName(), CString(L"Target"));
    EXPECT_TRUE(target.IsUsed());
    EXPECT_TRUE(target.IsModified());
    EXPECT_EQ(target.GetDay(1).Shifts().Number(), 2);
    EXPECT_TRUE(target.Exceptions().Contains(Day(2026, 1, 1)));
    set.CopyCalendar(7, 42);  // no calendar 42: nothing, and 42 is not created
    EXPECT_EQ(set.GetNumCalendars(), 2);
    EXPECT_FALSE(set.Calendars().Contains(42));
}

TEST_F(CalendarSetTest, WeeklyShiftsAppendUncheckedInCallOrder) {
    CCalendar set;
    set.AddNewCalendar(1, L"Standard", false);
    set.SetCalendarShift(1, DataCalendar::Monday, At(8), At(12));
    set.SetCalendarShift(1, DataCalendar::Monday, At(13), At(17));
    set.SetCalendarShift(1, DataCalendar::Tuesday, At(17), At(8));  // stored as it is
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    starts.Add(At(1));
    set.GetCalendarShifts(1, DataCalendar::Monday, starts, ends);
    ASSERT_EQ(starts.GetCount(), 2);
    EXPECT_EQ(starts[0], At(8));
    EXPECT_EQ(starts[1], At(13));
    EXPECT_EQ(ends[0], At(12));
    EXPECT_EQ(ends[1], At(17));
    // Reuses the arrays that held two shifts; the count of 1 shows that they were emptied first.
    set.GetCalendarShifts(1, DataCalendar::Tuesday, starts, ends);
    ASSERT_EQ(starts.GetCount(), 1);
    EXPECT_EQ(starts[0], At(17));
    EXPECT_EQ(ends[0], At(8));
}

TEST_F(CalendarSetTest, UnknownIdsAndWeekdaysTouchNothing) {
    CCalendar set;
    set.AddNewCalendar(1, L"Standard", false);
    set.SetCalendarShift(9, DataCalendar::Monday, At(8), At(12));
    // Weekdays run from 1 to 7, so 0 and 8 are the nearest values outside on either side.
    set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(0), At(8), At(12));
    set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(8), At(8), At(12));
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    set.GetCalendarShifts(9, DataCalendar::Monday, starts, ends);
    EXPECT_EQ(starts.GetCount(), 0);
    EXPECT_FALSE(set.IsCalendarModified(9));
    set.SetCalendarException(9, Day(2026, 1, 1), Day(2026, 1, 2), At(0), At(0));
    // Set to true beforehand, so the check proves that the call writes false even for an unknown
    // calendar.
    bool working = true;
    set.GetCalendarExceptionTimes(9, working, Day(2026, 1, 1), starts, ends);
    EXPECT_FALSE(working);
    EXPECT_EQ(set.GetNumCalendars(), 1);
    EXPECT_FALSE(set.Calendars().Contains(9));
    // Looks at all seven days, since a weekday out of range could otherwise have landed in any of
    // them.
    for (int k = 0; k < 7; ++k) {
        EXPECT_TRUE(set.Calendar(1).GetDay(k).Shifts().IsEmpty());
    }
}

TEST_F(CalendarSetTest, AssignmentKeepsTheTargetsCurrentCalendarAndBoxes) {
    CCalendar source;
    source.AddNewCalendar(1, L"Standard", false);
    source.SetDate(Day(2021, 3, 17));
    CCalendar target;
    target.AddNewCalendar(5, L"Other", false);
    target.SetFromBoxTime(0, At(8));
    // Replaces the calendars and the date but not the current id or the box times. The current id
    // is then still 5, although calendar 5 is no longer in the target.
    target = source;
    EXPECT_EQ(target.GetCurrentCalendar(), 5);
    EXPECT_EQ(target.GetFromBoxTime(0), At(8));
    EXPECT_TRUE(target.Calendars().Contains(1));
    EXPECT_FALSE(target.Calendars().Contains(5));
    EXPECT_EQ(target.GetCurrentDate(), Day(2021, 3, 17));
    // Unlike assignment, copy construction takes the current calendar from the source too.
    CCalendar copy(source);
    EXPECT_EQ(copy.GetCurrentCalendar(), 1);
}

TEST_F(CalendarSetTest, UpdateFlagAndLoadSaveHooks) {
    // Counts calls of the virtual hooks, which the public LoadCalendars and SaveCalendars must
    // reach once per call; the names differ only in the case of the first letter.
    struct Counting : CCalendar {
        int loads = 0, saves = 0;
        void loadCalendars() override { ++loads; }
        void saveCalendars() override { ++saves; }
    } set;
    set.LoadCalendars();
    set.SaveCalendars();
    set.SaveCalendars();
    EXPECT_EQ(set.loads, 1);
    EXPECT_EQ(set.saves, 2);
    // True means the display is up to date, so IsCalendarUpdateNeeded answers the opposite.
    set.MarkCalendarUpdated(true);
    EXPECT_FALSE(set.IsCalendarUpdateNeeded());
}

}  // namespace

}  // namespace workcal

// Renaming a stored calendar and removing one calendar's rows, on both engines.
#include <gtest/gtest.h>

#include "persistence/StoredCalendarRows.h"
#include "support/CalendarTablesFixture.h"

namespace workcal {

namespace {

// Parameterised over the database engine; the tests below all start from the same two calendars,
// which differ only in id and name.
class StoredCalendarRows : public CalendarTables {
protected:
    // Two calendars with a weekday row and an exception range each.
    void AddTwoCalendars() {
        // Each calendar gets one row in each of the three tables, so deleting calendar 2 as set up
        // here counts 3 rows. The expected counts below build on that.
        for (int id : {1, 2}) {
            AddCalendar(id, id == 1 ? "Standard" : "Night");
            AddWeekday(id, 2, true, {"08:00-12:00"});
            AddException(id, "2026-12-24", "2026-12-26", false, {});
        }
    }
};

TEST_P(StoredCalendarRows, RenameRewritesOnlyThatCalendarsName) {
    AddTwoCalendars();
    // Snapshots taken before the rename, because the two other tables are compared whole with them
    // afterwards.
    const auto week = WeekRows();
    const auto exceptions = ExceptionRows();
    EXPECT_EQ(RenameStoredCalendar(Db(), 2, L"Nacht, früh"), 1);
    EXPECT_EQ(CalendarRows(), (TableRows{{"1", "Standard"}, {"2", "Nacht, früh"}}));
    EXPECT_EQ(WeekRows(), week);
    EXPECT_EQ(ExceptionRows(), exceptions);
    EXPECT_EQ(RenameStoredCalendar(Db(), 3, L"Nobody"), 0) << "no row, nothing written";
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_P(StoredCalendarRows, DeleteRemovesTheCalendarsRowsFromAllThreeTables) {
    AddTwoCalendars();
    AddException(2, "2026-12-31", "2026-12-31", true, {"08:00-12:00"});
    // One calendar row, one weekday row and two exception rows make 4.
    EXPECT_EQ(DeleteStoredCalendar(Db(), 2), 4);  // one exception range more than calendar 1
    EXPECT_EQ(CalendarRows(), (TableRows{{"1", "Standard"}}));
    ASSERT_EQ(WeekRows().size(), 1u);
    EXPECT_EQ(WeekRows()[0][0], "1");
    ASSERT_EQ(ExceptionRows().size(), 1u);
    EXPECT_EQ(ExceptionRows()[0][0], "1");
    // A calendar that is already gone is no error: the count is simply 0.
    EXPECT_EQ(DeleteStoredCalendar(Db(), 2), 0);
    // Loads through the calendar set itself, to show that what is left still reads as one calendar
    // without a message.
    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    EXPECT_EQ(set.GetNumCalendars(), 1);
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_P(StoredCalendarRows, DuplicateRowsOfOldDatabasesGoToo) {
    // Must come before the inserts: calendar 2 gets a second row with the same id below.
    DropCalendarKeys();
    AddTwoCalendars();
    AddCalendar(2, "Night");
    AddWeekday(2, 2, true, {"22:00-23:00"});
    EXPECT_EQ(RenameStoredCalendar(Db(), 2, L"Late"), 2);
    EXPECT_EQ(CalendarRows(), (TableRows{{"1", "Standard"}, {"2", "Late"}, {"2", "Late"}}));
    // Two calendar rows, two weekday rows and one exception row make 5.
    EXPECT_EQ(DeleteStoredCalendar(Db(), 2), 5);
    EXPECT_EQ(CalendarRows(), (TableRows{{"1", "Standard"}}));
}

TEST_P(StoredCalendarRows, ARolledBackTransactionKeepsEveryRow) {
    AddTwoCalendars();
    const auto before = AllRows();
    // Both calls run inside the caller's transaction and still return their counts; only the
    // rollback brings the rows back.
    Db().BeginTrans(DaoTransaction::write);
    EXPECT_EQ(RenameStoredCalendar(Db(), 1, L"Day"), 1);
    EXPECT_EQ(DeleteStoredCalendar(Db(), 2), 3);
    Db().Rollback();
    EXPECT_EQ(AllRows(), before);
}

WORKCAL_BOTH_ENGINES(StoredCalendarRows);

}  // namespace

}  // namespace workcal

// Loading calendars from the three tables, on both engines.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/CalendarTablesFixture.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

// Each test writes rows straight into the tables, loads them through a CFacilityCalendar bound to
// Db(), and checks what ends up in memory, in the messages and, after a save, in the tables again.
// Tests that need a failure or a second writer in mid-load use the statement hook, which is handed
// the SQL of the statements on that connection.
class LoadCalendars : public CalendarTables {
protected:
    // Calendar 1 "Standard" Monday to Friday 08:00-12:00 and 13:00-17:00; calendar 2 "Night".
    void StoreStandardAndNight() {
        AddCalendar(1, "Standard");
        AddCalendar(2, "Night");
        // DayOfWeek counts from 1 for Sunday to 7 for Saturday, so 2 to 6 is Monday to Friday.
        // Calendar 2 gets no weekday rows, and later tests rely on its week being empty.
        for (int day = 2; day <= 6; ++day) {
            AddWeekday(1, day, true, {"08:00-12:00", "13:00-17:00"});
        }
    }
};

TEST_P(LoadCalendars, ReadsNamesAndWeeklyShiftsAndEndsOnTheLastCalendar) {
    StoreStandardAndNight();
    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    Array<int> ids;
    Array<CString> names;
    set.GetCalendarIds(ids, names);
    ASSERT_EQ(ids.GetCount(), 2);
    EXPECT_EQ(Utf8FromCString(names[0]), "Standard");
    EXPECT_EQ(Utf8FromCString(names[1]), "Night");
    EXPECT_EQ(ShiftsOf(set, 1, 2), (Strings{"08:00-12:00", "13:00-17:00"}));
    // Days 1 and 7 have no row in the table, so Sunday and Saturday must come out without shifts.
    EXPECT_TRUE(ShiftsOf(set, 1, 1).empty());
    EXPECT_TRUE(ShiftsOf(set, 1, 7).empty());
    EXPECT_EQ(set.GetCurrentCalendar(), 2);
    // Filling a calendar from the tables must not count as an edit of it.
    EXPECT_FALSE(set.IsCalendarModified(1));
    EXPECT_FALSE(set.Calendar(1).IsUsed());
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_P(LoadCalendars, WeekdayRowsContributeOnlyWorkingCompleteSlotsOfKnownDays) {
    // This has to come before the inserts, because the rows below include a second one for the
    // same calendar and weekday.
    DropCalendarKeys();
    AddCalendar(1, "Odd rows");
    AddWeekday(1, 2, false, {"08:00-12:00"});           // not working: no shift
    AddWeekday(1, 3, true, {"-", "08:00-12:00"});       // slot 1 empty
    AddWeekday(1, 4, true, {"08:00-", "13:00-17:00"});  // slot 1 half null
    AddWeekday(1, 9, true, {"08:00-12:00"});            // no such weekday
    AddWeekday(1, 5, true, {"06:00-08:00"});            // two rows for Thursday
    AddWeekday(1, 5, true, {"09:00-10:00", "11:00-12:00"});
    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    EXPECT_TRUE(ShiftsOf(set, 1, 2).empty());
    EXPECT_EQ(ShiftsOf(set, 1, 3), (Strings{"08:00-12:00"}));
    EXPECT_EQ(ShiftsOf(set, 1, 4), (Strings{"13:00-17:00"}));
    // Both Thursday rows contribute: one shift from the first and two from the second, so three in
    // all.
    EXPECT_EQ(ShiftsOf(set, 1, 5), (Strings{"06:00-08:00", "09:00-10:00", "11:00-12:00"}));
}

// The load skips what it cannot use, as before, but notes each row so that a host can show it
// before a save cleans it away. A row without a CalendarID is no calendar at all.
TEST_P(LoadCalendars, RowsItSkipsAreNotedAndARowWithoutCalendarIdIsNoCalendar) {
    DropCalendarKeys();
    Database().Exec(
        "INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES (NULL, 'Nobody')");
    AddCalendar(1, "Standard");
    AddCalendar(1, "Standard");
    AddWeekday(1, 2, true, {"08:00-", "13:00-17:00"});
    AddWeekday(1, 3, true, {"08:00-12:00"});
    // This row is not working and has no times, yet it still counts as a second row for Tuesday
    // and causes the duplicate note.
    AddWeekday(1, 3, false, {});
    AddWeekday(1, 9, true, {"08:00-12:00"});
    AddException(1, "2026-12-26", "2026-12-24", false, {});
    // Slot 1 has an end but no start, the mirror image of the Monday row above, whose slot 1 has a
    // start but no end.
    AddException(1, "2026-12-31", "2026-12-31", true, {"-08:00"});
    Database().Exec(
        "INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate) VALUES "
        "(1, NULL, '2027-01-01 00:00:00')");
    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    Array<int> ids;
    Array<CString> names;
    set.GetCalendarIds(ids, names);
    // Three summary rows give one calendar: the row with the null id is dropped and the two rows
    // for id 1 share one entry.
    ASSERT_EQ(ids.GetCount(), 1);
    EXPECT_EQ(ids[0], 1);
    // Skipped and duplicate rows are reported through the notes alone; no message box appears.
    EXPECT_EQ(m_messages.Count(), 0u);
    std::vector<std::string> notes;
    for (const CFacilityCalendar::LoadNote& note : set.GetLoadNotes()) {
        // A note becomes one line of id, kind, row and reason, such as "1 skipped
        // CalendarWorkingTimeSummary row for Monday: FromTime1 has no ToTime1". The id is read
        // only if hasCalendar is set; otherwise "-" stands in for it.
        notes.push_back((note.hasCalendar ? std::to_string(note.calendar) : std::string("-")) +
                        (note.skipped ? " skipped " : " duplicate ") + Utf8FromCString(note.row) +
                        ": " + Utf8FromCString(note.reason));
    }
    // Sorting makes the comparison independent of the order in which the load notes things. "-"
    // sorts before "1", and "duplicate" before "skipped", which gives the order of the list below.
    std::sort(notes.begin(), notes.end());
    EXPECT_EQ(notes,
              (Strings{
                  "- skipped CalendarSummary row \"Nobody\": CalendarID is null",
                  "1 duplicate CalendarSummary: 2 rows for this calendar: it is read once for "
                  "each, with the same shifts",
                  "1 duplicate CalendarWorkingTimeSummary rows for Tuesday: 2 rows for one "
                  "weekday: their shifts are loaded one after the other; a save writes them into "
                  "the first row and leaves the others free",
                  "1 skipped CalendarExceptionSummary row (null) to 2027-01-01: FromDate is null",
                  "1 skipped CalendarExceptionSummary row 2026-12-26 to 2026-12-24: FromDate is "
                  "after ToDate",
                  "1 skipped CalendarExceptionSummary row 2026-12-31 to 2026-12-31: ToTime1 has "
                  "no FromTime1",
                  "1 skipped CalendarWorkingTimeSummary row for DayOfWeek 9: DayOfWeek is not 1 "
                  "(Sunday) to 7 (Saturday)",
                  "1 skipped CalendarWorkingTimeSummary row for Monday: FromTime1 has no ToTime1",
              }));
    // Only the half-filled slot of the Monday row is lost; its complete second slot is loaded.
    EXPECT_EQ(ShiftsOf(set, 1, 2), (Strings{"13:00-17:00"}));

    set.SaveCalendars();  // no calendar 0 appears
    TableRows calendars = CalendarRows();
    std::sort(calendars.begin(), calendars.end());
    // The save leaves the doubled row and the row with the null id in the table, although memory
    // holds a single calendar.
    EXPECT_EQ(calendars, (TableRows{{"1", "Standard"}, {"1", "Standard"}, {"NULL", "Nobody"}}));
}

TEST_P(LoadCalendars, ExceptionRangesGiveEveryDateItsShifts) {
    AddCalendar(1, "Standard");
    AddException(1, "2026-12-24", "2026-12-26", false, {});
    AddException(1, "2026-12-31", "2026-12-31", true, {"08:00-12:00"});
    AddException(1, "2027-01-04", "2027-01-04", true, {"00:00-00:00"});  // equal times: free
    CFacilityCalendar set(&Db());
    set.LoadCalendars();

    Array<COleDateTime> from;
    Array<COleDateTime> to;
    set.GetCalendarExceptionDates(1, from, to);
    // The three days from 24 to 26 December come back as one range, not as three entries.
    ASSERT_EQ(from.GetCount(), 3);
    EXPECT_EQ(from[0], COleDateTime(2026, 12, 24, 0, 0, 0));
    EXPECT_EQ(to[0], COleDateTime(2026, 12, 26, 0, 0, 0));
    EXPECT_EQ(from[1], COleDateTime(2026, 12, 31, 0, 0, 0));
    EXPECT_EQ(to[1], COleDateTime(2026, 12, 31, 0, 0, 0));

    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    // The loop includes 25 December, which is neither the FromDate nor the ToDate of a row and is
    // covered only by lying between them.
    for (int day = 24; day <= 26; ++day) {
        // It starts as the opposite of the expected answer, so the check passes only if the call
        // really sets it.
        bool working = true;
        set.GetCalendarExceptionTimes(1, working, COleDateTime(2026, 12, day, 0, 0, 0), starts,
                                      ends);
        EXPECT_FALSE(working);
        EXPECT_EQ(starts.GetCount(), 0);
    }
    bool working = false;
    set.GetCalendarExceptionTimes(1, working, COleDateTime(2026, 12, 31, 0, 0, 0), starts, ends);
    EXPECT_TRUE(working);
    ASSERT_EQ(starts.GetCount(), 1);
    EXPECT_EQ(HhMm(starts[0]) + "-" + HhMm(ends[0]), "08:00-12:00");
    // `working` is still true from 31 December, so the false expected below must come from this
    // call.
    set.GetCalendarExceptionTimes(1, working, COleDateTime(2027, 1, 4, 0, 0, 0), starts, ends);
    EXPECT_FALSE(working);
}

TEST_P(LoadCalendars, AnEmptyCalendarTableSaysSo) {
    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    EXPECT_EQ(m_messages.Texts(), (Strings{"No Calendar."}));
    EXPECT_EQ(set.GetNumCalendars(), 0);
}

TEST_P(LoadCalendars, AReloadReplacesWhatItReadsAndKeepsTheRest) {
    StoreStandardAndNight();
    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    set.Calendar(1).SetUsed(true);  // the host marks it in use
    // Calendar 5 has no row in the tables, so the second load finds nothing to replace it with and
    // must leave it alone.
    set.AddNewCalendar(5, L"Only in memory", false);
    set.SetCalendarShift(5, DataCalendar::WeekDay(2), At(7), At(9));
    set.LoadCalendars();
    EXPECT_EQ(ShiftsOf(set, 1, 2), (Strings{"08:00-12:00", "13:00-17:00"}));  // not doubled
    EXPECT_TRUE(set.Calendar(1).IsUsed());
    EXPECT_FALSE(set.Calendar(2).IsUsed());
    EXPECT_EQ(ShiftsOf(set, 5, 2), (Strings{"07:00-09:00"}));
    // The current calendar is the last one read from the tables, not calendar 5, which has the
    // highest id in memory.
    EXPECT_EQ(set.GetCurrentCalendar(), 2);
}

TEST_P(LoadCalendars, ACalendarWhoseShiftsCannotBeReadIsLeftAsItWasAndTheLoadStops) {
    StoreStandardAndNight();
    CFacilityCalendar set(&Db());
    // The weekly query fails the first time it is run, while calendar 1 is being read. Here the
    // load reports the error as a message and returns normally, unlike the next test, where the
    // exception reaches the caller.
    Db().SetStatementHook([](const std::string& sql) {
        if (sql.find("FROM CalendarSummary INNER JOIN CalendarWorkingTimeSummary") !=
            std::string::npos) {
            ThrowDaoException("test", "the weekly table cannot be read");
        }
    });
    set.LoadCalendars();
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(m_messages.Texts(), (Strings{"the weekly table cannot be read"}));
    EXPECT_EQ(set.GetNumCalendars(), 0);  // not added empty: a later save would wipe its rows
    // Depth 0 shows that the failed load left no transaction open on the connection.
    EXPECT_EQ(Db().GetTransactionDepth(), 0);
}

TEST_P(LoadCalendars, AnErrorWhileMovingReachesTheCallerWithNothingLeftOpen) {
    StoreStandardAndNight();
    CFacilityCalendar set(&Db());
    int selects = 0;
    // The && counts only statements that contain the weekly join, so `selects` is 1 for calendar 1
    // and 2 for calendar 2, where the error is thrown.
    Db().SetStatementHook([&](const std::string& sql) {
        // The second calendar re-runs the weekly query instead of opening it.
        if (sql.find("INNER JOIN CalendarWorkingTimeSummary") != std::string::npos &&
            ++selects == 2) {
            ThrowDaoException("test", "the server went away");
        }
    });
    EXPECT_EQ(DaoErrorOf([&] { set.LoadCalendars(); }), "the server went away");
    // The hook refers to the local `selects`, while Db() belongs to the fixture and outlives it,
    // so the hook is removed before the test ends.
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(Db().GetTransactionDepth(), 0);
    EXPECT_EQ(ShiftsOf(set, 1, 2).size(), 2u);  // read completely before the error
    // Calendar 2 was being read when the error came, so it is not added; calendar 1 stays.
    EXPECT_EQ(set.GetNumCalendars(), 1);
}

// A save by another connection while the load runs is seen whole or not at all.
TEST_P(LoadCalendars, ReadsOneConsistentState) {
    StoreStandardAndNight();
    auto other = Database().Connect();
    // The insert runs inside the hook, so the load cannot go on until it returns. A short timeout
    // lets a blocked writer give up; a long one would only hold up the load it is waiting for.
    other->SetBusyTimeout(50);
    CFacilityCalendar set(&Db());
    bool tried = false;
    Db().SetStatementHook([&](const std::string& sql) {
        if (!tried && sql.find("CalendarExceptionSummary INNER JOIN") != std::string::npos) {
            // Set before the insert, so that later exception queries of the same load do not try
            // it again.
            tried = true;
            // SQLite makes this writer wait for the reader (and give up); PostgreSQL lets it
            // commit but the load's snapshot does not see it.
            std::string error = DaoErrorOf([&] {
                // The row would give calendar 2 a Monday shift from 22:00 to 23:00, where it has
                // none. The Working literal differs because PostgreSQL does not take the integer 1
                // for a boolean column.
                other->Execute(
                    L"INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, "
                    L"Working, FromTime1, ToTime1) VALUES (2, 2, " +
                    CString(Database().IsSqlite() ? L"1" : L"true") +
                    L", '1899-12-30 22:00:00', '1899-12-30 23:00:00')");
            });
            (void)error;
        }
    });
    set.LoadCalendars();
    Db().SetStatementHook(nullptr);
    // Calendar 2 has no Monday shift to begin with, so the last check would prove nothing if the
    // hook had never tried the insert.
    ASSERT_TRUE(tried);
    EXPECT_TRUE(ShiftsOf(set, 2, 2).empty());
}

// The test further down belongs to this suite too and also runs on both engines, since GoogleTest
// combines tests and parameters only after all of them are registered.
WORKCAL_BOTH_ENGINES(LoadCalendars);

}  // namespace

namespace {

// Copies refer to the same database with recordsets of their own: each deleted once (the
// sanitizer run would see a double delete), and a copy loads and saves like the original.
TEST_P(LoadCalendars, CopiesShareTheDatabaseButNotTheRecordsets) {
    AddCalendar(1, "Standard");
    AddWeekday(1, 2, true, {"08:00-12:00"});
    CFacilityCalendar original(&Db());
    CFacilityCalendar copy(original);
    copy.LoadCalendars();
    EXPECT_EQ(ShiftsOf(copy, 1, 2), (Strings{"08:00-12:00"}));
    // Loading the copy leaves the original's calendars untouched: the two share the database, not
    // what they hold in memory.
    EXPECT_EQ(original.GetNumCalendars(), 0);

    CFacilityCalendar unbound;  // no database: loads nothing
    unbound.LoadCalendars();
    EXPECT_EQ(unbound.GetNumCalendars(), 0);
    unbound = copy;  // takes the database and recordsets of its own
    // Calendar 1 exists here only because the assignment also brought over the calendars that
    // `copy` had loaded.
    unbound.SetCalendarShift(1, DataCalendar::WeekDay(3), At(9), At(10));
    unbound.SaveCalendars();
    original = unbound;
    // The reload replaces the shifts that came with the assignment, so the Tuesday shift checked
    // below is the one `unbound` saved to the table.
    original.LoadCalendars();
    EXPECT_EQ(ShiftsOf(original, 1, 3), (Strings{"09:00-10:00"}));
    EXPECT_EQ(m_messages.Count(), 0u);
}

}  // namespace

}  // namespace workcal

// Saving calendars into the three tables, on both engines, and the save-load round trip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "support/CalendarTablesFixture.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

// How the table readers show a SQL NULL. In an expected row it stands for a shift slot that is not
// in use.
const std::string N = "NULL";
// A time of day is stored on day zero of COleDateTime, so T("08:00") is "1899-12-30 08:00:00".
std::string T(const std::string& hhmm) {
    return "1899-12-30 " + hhmm + ":00";
}
// A date is stored as its midnight: D("2026-12-24") is "2026-12-24 00:00:00".
std::string D(const std::string& yyyymmdd) {
    return yyyymmdd + " 00:00:00";
}

// Weekdays are numbered in two ways in these tests. WeekDay and the DayOfWeek column use 2 for
// Monday, while GetDay takes an index one lower, so GetDay(1) is Monday too.
class SaveCalendars : public CalendarTables {
protected:
    // Adds one shift of whole hours to a weekday, after those it already has. An end of 24 wraps
    // to At(0), so 22 to 24 is passed on as 22:00 to 00:00.
    void SetShift(CCalendar& set, int id, int day, int fromHour, int toHour) {
        set.SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(day), At(fromHour),
                             At(toHour % 24));
    }
};

TEST_P(SaveCalendars, ANewCalendarGetsItsRowAndOneRowPerWorkingWeekday) {
    CFacilityCalendar set(&Db());
    set.AddNewCalendar(1, L"Standard", false);
    SetShift(set, 1, 2, 8, 12);
    SetShift(set, 1, 2, 13, 17);
    set.SaveCalendars();
    // The streamed text is evaluated only when the check fails, that is, when there is at least
    // one message, so index 0 exists.
    EXPECT_EQ(m_messages.Count(), 0u) << m_messages.Texts()[0];
    EXPECT_EQ(CalendarRows(), (TableRows{{"1", "Standard"}}));
    // A weekday row has 13 columns: calendar, weekday, working flag, then five pairs of start and
    // end. Two shifts fill two pairs and leave six NULLs.
    EXPECT_EQ(WeekRows(), (TableRows{{"1", "2", "1", T("08:00"), T("12:00"), T("13:00"), T("17:00"),
                                      N, N, N, N, N, N}}));
    EXPECT_TRUE(ExceptionRows().empty());
    EXPECT_EQ(Db().GetTransactionDepth(), 0);
}

// Rows of one kind may go to the engine as one statement (PostgreSQL): texts holding the
// characters such a statement must quote, and times with milliseconds, come back as they were,
// after the rows were added and after they were rewritten.
TEST_P(SaveCalendars, TextsAndTimesComeBackAsWrittenWhenRowsGoTogether) {
    // Calendar id n gets names[n - 1]. The word NULL must come back as text and not as a missing
    // value, outer spaces must survive, and the last name checks characters outside ASCII.
    const char* const names[] = {
        "quote \" inside",          "back\\slash", "{braces},comma", "NULL", "", "  spaced  ",
        "Z\u00fcrich \u2018x\u2019"};
    // m_dt counts days, and a day has 864e5 milliseconds. The fraction is rarely exact in binary,
    // so the product is rounded: 08:00:00.123 gives 28800123 again.
    const auto millisecondsOf = [](const COleDateTime& t) { return std::llround(t.m_dt * 864e5); };
    CFacilityCalendar set(&Db());
    for (int id = 1; id <= 7; ++id) {
        set.AddNewCalendar(id, CStringFromUtf8(names[id - 1]), false);
    }
    // The same set is saved twice: the first pass adds the rows with 08:00:00.123, the second
    // rewrites them with 09:00:00.007.
    for (const int startMs : {8 * 3600000 + 123, 9 * 3600000 + 7}) {
        SCOPED_TRACE(startMs);
        for (int id = 1; id <= 7; ++id) {
            // SetCalendarShift appends. Without this the second pass would keep the first pass's
            // shift and the count of 1 below would fail.
            set.Calendar(id).GetDay(1).Shifts().RemoveAll();
            set.SetCalendarShift(id, DataCalendar::WeekDay(2), COleDateTime(startMs / 864e5),
                                 At(12));
            set.Calendar(id).Exceptions().RemoveAll();
            set.SetCalendarException(id, COleDateTime(2026, 12, 24, 0, 0, 0),
                                     COleDateTime(2026, 12, 24, 0, 0, 0),
                                     COleDateTime(startMs / 864e5), At(12));
        }
        set.SaveCalendars();
        ASSERT_EQ(m_messages.Count(), 0u) << m_messages.Texts()[0];
        CFacilityCalendar loaded(&Db());
        loaded.LoadCalendars();
        Array<int> ids;
        Array<CString> loadedNames;
        loaded.GetCalendarIds(ids, loadedNames);
        ASSERT_EQ(ids.GetCount(), 7);
        for (int a = 0; a < ids.GetCount(); ++a) {
            // Names are matched by id, not by position, so the check does not depend on the order
            // in which the ids are returned.
            const int id = ids[a];
            EXPECT_EQ(Utf8FromCString(loadedNames[a]), names[id - 1]);
            Array<COleDateTime> starts;
            Array<COleDateTime> ends;
            loaded.GetCalendarShifts(id, DataCalendar::WeekDay(2), starts, ends);
            ASSERT_EQ(starts.GetCount(), 1);
            EXPECT_EQ(millisecondsOf(starts[0]), startMs);
            bool working = false;
            // starts and ends still hold the weekday's shift here. The count of 1 below also
            // requires that the call replaces their content and does not append to it.
            loaded.GetCalendarExceptionTimes(id, working, COleDateTime(2026, 12, 24, 0, 0, 0),
                                             starts, ends);
            ASSERT_EQ(starts.GetCount(), 1);
            EXPECT_EQ(millisecondsOf(starts[0]), startMs);
        }
    }
}

TEST_P(SaveCalendars, FewerShiftsEmptyTheirSlotsAndNoShiftsMarkTheDayFree) {
    CFacilityCalendar set(&Db());
    set.AddNewCalendar(1, L"Standard", false);
    for (int day : {2, 3}) {
        SetShift(set, 1, day, 6, 8);
        SetShift(set, 1, day, 9, 12);
        SetShift(set, 1, day, 13, 17);
    }
    set.SaveCalendars();
    CMultiWorkShift& monday = set.Calendar(1).GetDay(1).Shifts();  // three shifts to two
    // monday is a reference into the set, so the shifts must be copied by value before RemoveAll
    // empties them.
    const CMultiWorkShift three = monday;
    monday.RemoveAll();
    monday.AddDirty(three.ShiftAt(0));
    monday.AddDirty(three.ShiftAt(1));
    set.Calendar(1).GetDay(2).Shifts().RemoveAll();  // Tuesday: none
    set.SaveCalendars();
    // The third slot of Monday, 13:00 to 17:00, goes back to NULL. Tuesday's row is not deleted:
    // it stays with the working flag 0 and all ten times NULL.
    EXPECT_EQ(WeekRows(), (TableRows{{"1", "2", "1", T("06:00"), T("08:00"), T("09:00"), T("12:00"),
                                      N, N, N, N, N, N},
                                     {"1", "3", "0", N, N, N, N, N, N, N, N, N, N}}));
    CFacilityCalendar loaded(&Db());
    loaded.LoadCalendars();
    EXPECT_EQ(ShiftsOf(loaded, 1, 2), (Strings{"06:00-08:00", "09:00-12:00"}));
    EXPECT_TRUE(ShiftsOf(loaded, 1, 3).empty());
}

TEST_P(SaveCalendars, ExceptionRowsAreReplacedByTheRanges) {
    CFacilityCalendar set(&Db());
    set.AddNewCalendar(1, L"Standard", false);
    // Two equal times mark the range as free, so its row has the working flag 0 and no times. The
    // first and last date are both part of the range.
    set.SetCalendarException(1, COleDateTime(2026, 12, 24, 0, 0, 0),
                             COleDateTime(2026, 12, 26, 0, 0, 0), At(0), At(0));
    set.SetCalendarException(1, COleDateTime(2026, 12, 31, 0, 0, 0),
                             COleDateTime(2026, 12, 31, 0, 0, 0), At(8), At(12));
    const TableRows expected = {
        {"1", D("2026-12-24"), D("2026-12-26"), "0", N, N, N, N, N, N, N, N, N, N},
        {"1", D("2026-12-31"), D("2026-12-31"), "1", T("08:00"), T("12:00"), N, N, N, N, N, N, N,
         N}};
    EXPECT_EQ(DaoErrorOf([&] { set.SaveCalendars(); }), "");
    EXPECT_EQ(ExceptionRows(), expected);
    // A second save of the same set must neither fail nor add the ranges again beside the rows
    // already there.
    EXPECT_EQ(DaoErrorOf([&] { set.SaveCalendars(); }), "");
    EXPECT_EQ(ExceptionRows(), expected);
}

// A day worked round the clock, 00:00-24:00, as an exception or in the weekly pattern, comes
// back from a fresh load as that one shift. An exception slot keeps its end as 00:00 of the day
// after the zero date (a slot of two equal times of day is a free date); the weekly pattern's
// slot keeps 00:00-00:00, which every reader has always taken as 00:00-24:00 there. Any reader
// that takes the time of day of each value reads both rows without error.
TEST_P(SaveCalendars, ARoundTheClockDayComesBackAsOneShiftOfTwentyFourHours) {
    CFacilityCalendar set(&Db());
    set.AddNewCalendar(1, L"Always", false);
    const COleDateTime date(2026, 3, 3, 0, 0, 0);
    CMultiWorkShift day;
    day.Add(At(0), ParseMidnight());
    // Exception(date) returns a reference to that date's shifts, which can be assigned as a whole
    // or added to, as for 4 March below.
    set.Calendar(1).Exception(date) = day;
    set.Calendar(1).Exception(COleDateTime(2026, 3, 4, 0, 0, 0)).Add(At(22), ParseMidnight());
    set.Calendar(1).GetDay(1).Shifts() = day;  // Monday
    set.SaveCalendars();
    EXPECT_EQ(m_messages.Count(), 0u);
    // Only the shift from 00:00 to 24:00 needs an end on the next day, because 00:00 to 00:00
    // would read as a free date. 22:00 to 24:00 has two different times of day, so its end stays
    // on the zero date.
    EXPECT_EQ(ExceptionRows(), (TableRows{{"1", D("2026-03-03"), D("2026-03-03"), "1", T("00:00"),
                                           "1899-12-31 00:00:00", N, N, N, N, N, N, N, N},
                                          {"1", D("2026-03-04"), D("2026-03-04"), "1", T("22:00"),
                                           T("00:00"), N, N, N, N, N, N, N, N}}));
    EXPECT_EQ(WeekRows(),
              (TableRows{{"1", "2", "1", T("00:00"), T("00:00"), N, N, N, N, N, N, N, N}}));

    CFacilityCalendar fresh(&Db());
    fresh.LoadCalendars();
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    bool working = false;
    fresh.GetCalendarExceptionTimes(1, working, date, starts, ends);
    EXPECT_TRUE(working);
    ASSERT_EQ(starts.GetCount(), 1);
    EXPECT_EQ(starts[0], At(0));
    EXPECT_EQ(ends[0], ParseMidnight());  // 24:00, and no date part
    // ShiftsOf writes an end of 24:00 as 00:00, so this text alone cannot show the length of the
    // shift. The next check compares the shifts themselves.
    EXPECT_EQ(ShiftsOf(fresh, 1, 2), (Strings{"00:00-00:00"}));
    EXPECT_EQ(fresh.Calendar(1).GetDay(1).Shifts(), day);
    List<COleDateTime> list;
    // The range ends at 00:00 on 4 March, so the shift starting at 22:00 that day adds nothing.
    // The list holds a start and an end for each interval.
    fresh.GetCalendarTimeList(1, date, COleDateTime(2026, 3, 4, 0, 0, 0), list);
    EXPECT_EQ(list.GetCount(), 2);  // one interval: the whole of 3 March

    // Saved again unchanged, the rows stay as they are, with no word of a change by someone else.
    fresh.SaveCalendars();
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_EQ(ExceptionRows().size(), 2u);
    // Column 5 is the first slot's end, after calendar, two dates, working flag and first start.
    EXPECT_EQ(ExceptionRows()[0][5], "1899-12-31 00:00:00");
}

TEST_P(SaveCalendars, OnlyFiveShiftsOfADayAreStored) {
    CFacilityCalendar set(&Db());
    set.AddNewCalendar(1, L"Six", false);
    // Gives 01:00-02:00, 03:00-04:00 and so on to 11:00-12:00, six separate shifts for one Monday.
    for (int h = 0; h < 6; ++h) {
        SetShift(set, 1, 2, 2 * h + 1, 2 * h + 2);
    }
    set.SaveCalendars();
    const TableRows rows = WeekRows();
    ASSERT_EQ(rows.size(), 1u);
    // The fifth pair is in columns 3 + 2 * 4 = 11 and 12. It holds the shift of h = 4; the sixth,
    // 11:00 to 12:00, has no column and is not stored.
    EXPECT_EQ(rows[0][11], T("09:00"));
    EXPECT_EQ(rows[0][12], T("10:00"));
}

TEST_P(SaveCalendars, DeletedCalendarsKeepTheirRowsAndStoredNamesStay) {
    AddCalendar(1, "Standard");
    AddCalendar(2, "Night");
    AddWeekday(2, 2, true, {"22:00-00:00"});
    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    set.DeleteCalendar(2);
    set.Calendar(1).SetName(L"Renamed");
    set.SaveCalendars();
    // Deleting removes the calendar from the set only, and a row that already exists keeps its
    // stored name. The one weekday row left is Night's, since Standard has no shifts.
    EXPECT_EQ(CalendarRows(), (TableRows{{"1", "Standard"}, {"2", "Night"}}));
    EXPECT_EQ(WeekRows().size(), 1u);
}

// No lock is held while a person reads a message of the save: the save's transaction has ended
// and another program could take the write lock and write then.
TEST_P(SaveCalendars, MessagesAreShownAfterTheTransactionEnds) {
    CFacilityCalendar set(&Db());
    set.AddNewCalendar(1, L"Standard", false);
    SetShift(set, 1, 2, 8, 12);
    auto other = Database().Connect();
    // If the save still held its lock, the other connection would give up after 50 ms and report
    // an error, where a long wait would stall the test.
    other->SetBusyTimeout(50);
    const std::string pid = Database().IsSqlite() ? "" : Database().BackendPid();
    // These start values cannot pass for a result: if no message appears, the handler never runs
    // and the checks on depth and write fail. The lock count stays -1 on SQLite, where it is not
    // asked for.
    std::string writeDuringMessage = "not tried";
    int depthDuringMessage = -1;
    int locksDuringMessage = -1;
    // An optional lets the handler, which refers to the locals above, be taken down before the
    // checks.
    std::optional<ScopedMessageBoxHandler> during;
    during.emplace([&](const CString&, UINT) {
        depthDuringMessage = Db().GetTransactionDepth();
        if (Database().IsSqlite()) {
            writeDuringMessage = DaoErrorOf([&] {
                other->BeginTrans();
                // No calendar 99 exists, so the delete changes no data. It is there because it
                // needs the write lock.
                other->Execute(L"DELETE FROM CalendarSummary WHERE CalendarID = 99");
                other->CommitTrans();
            });
        } else {
            // The write lock is one for the whole server: look at this connection's.
            locksDuringMessage = Database().AdvisoryLocksOf(pid);
            writeDuringMessage = DaoErrorOf(
                [&] { other->Execute(L"DELETE FROM CalendarSummary WHERE CalendarID = 99"); });
        }
        return IDOK;
    });
    Db().SetStatementHook([](const std::string& sql) {
        // rfind with position 0 tests for a prefix. The weekday insert then throws, which makes
        // the save show a message, while the calendar's own row is still stored, as the last check
        // expects.
        if (sql.rfind("INSERT INTO CalendarWorkingTimeSummary", 0) == 0) {
            ThrowDaoException("test", "disk quota");
        }
    });
    set.SaveCalendars();
    Db().SetStatementHook(nullptr);
    during.reset();
    EXPECT_EQ(depthDuringMessage, 0);
    EXPECT_EQ(writeDuringMessage, "");
    EXPECT_EQ(locksDuringMessage, Database().IsSqlite() ? -1 : 0);
    EXPECT_EQ(CalendarRows(), (TableRows{{"1", "Standard"}}));
}

// A database made without our keys may hold a calendar row twice, or two rows for one weekday.
// The load appends both rows' shifts; the save writes the merged list into the first row and
// leaves the other free, so load and save cycles neither multiply rows nor shifts.
TEST_P(SaveCalendars, DuplicateRowsDoNotMultiplyOverLoadAndSaveCycles) {
    // With the unique keys in place the second, identical calendar row would be refused.
    DropCalendarKeys();
    AddCalendar(1, "Standard");
    AddCalendar(1, "Standard");
    AddWeekday(1, 5, true, {"06:00-08:00"});
    AddWeekday(1, 5, true, {"09:00-10:00"});
    AddException(1, "2026-12-24", "2026-12-24", true, {"08:00-12:00"});
    // Each cycle loads what the one before saved. From the second on, that is one row with both
    // shifts and one free row, which must give the same two shifts.
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        CFacilityCalendar set(&Db());
        set.LoadCalendars();
        EXPECT_EQ(ShiftsOf(set, 1, 5), (Strings{"06:00-08:00", "09:00-10:00"}));
        set.SaveCalendars();
        EXPECT_EQ(m_messages.Count(), 0u) << m_messages.Texts()[0];
        EXPECT_EQ(Database().Count("CalendarSummary"), 2);
        TableRows week = WeekRows();
        std::sort(week.begin(), week.end());  // the free row first
        EXPECT_EQ(week, (TableRows{{"1", "5", "0", N, N, N, N, N, N, N, N, N, N},
                                   {"1", "5", "1", T("06:00"), T("08:00"), T("09:00"), T("10:00"),
                                    N, N, N, N, N, N}}));
        EXPECT_EQ(ExceptionRows(), (TableRows{{"1", D("2026-12-24"), D("2026-12-24"), "1",
                                               T("08:00"), T("12:00"), N, N, N, N, N, N, N, N}}));
    }
}

// Random sets survive a save and a load into a fresh set; a second save changes nothing.
TEST_P(SaveCalendars, RandomSetsRoundTrip) {
    // The seed is fixed and the engine's sequence is set by the standard, so each run builds the
    // same sets and a failing round can be repeated.
    std::mt19937 rng(20261222);
    // Both bounds can be drawn; hi must not be below lo.
    auto minute = [&](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
    };
    auto timeOf = [](int m) {
        COleDateTime t;
        // Minute 1440 becomes hour 24 % 24 = 0, so the end of the day is passed as 00:00; 1439 is
        // 23:59.
        t.SetTime(m / 60 % 24, m % 60, 0);
        return t;
    };
    auto randomShifts = [&](auto&& add) {
        // At most five valid shifts in line order; the last may end at midnight.
        int cursor = 0;
        const int count = minute(0, 5);
        // Stopping at 1380 (23:00) keeps the bounds for start in order, and a start of at most
        // 1380 leaves room for an end up to 1439.
        for (int i = 0; i < count && cursor < 1380; ++i) {
            const int start = minute(cursor, std::min(cursor + 180, 1380));
            const int end = rng() % 6 == 0 ? 1440 : minute(start + 1, std::min(start + 300, 1439));
            add(timeOf(start), timeOf(end));
            if (end == 1440) {
                break;
            }
            // Leaves at least a minute between shifts: after an end at 480 the next start is 481
            // or later, so no two touch or overlap.
            cursor = end + 1;
        }
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TestDatabase database(GetParam());
        ASSERT_TRUE(CreateCalendarTables(database.Db()));
        CFacilityCalendar set(&database.Db());
        const int calendars = minute(1, 6);
        for (int c = 0; c < calendars; ++c) {
            // An id may be zero or negative and may be drawn twice, so the checks below take the
            // ids from the set and not from the number of passes.
            const int id = minute(-5, 1000);
            set.AddNewCalendar(id, CStringFromUtf8("Calendar ‘" + std::to_string(id) + "’ O'Neil"),
                               false);
            for (int day = 1; day <= 7; ++day) {
                randomShifts([&](COleDateTime a, COleDateTime b) {
                    set.SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(day), a, b);
                });
            }
            const int ranges = minute(0, 8);
            // Days are counted from 30 December 1899; 46000 is 9 December 2025.
            int dayNumber = 46000 + minute(0, 30);
            for (int r = 0; r < ranges; ++r) {
                const int length = minute(0, 3);
                const COleDateTime from(static_cast<double>(dayNumber));
                const COleDateTime to(static_cast<double>(dayNumber + length));
                // Enters the range as free first, so it exists even if no shifts are drawn. The
                // calls that follow give the same range its shifts.
                set.SetCalendarException(id, from, to, At(0), At(0));
                randomShifts([&](COleDateTime a, COleDateTime b) {
                    set.SetCalendarException(id, from, to, a, b);
                });
                // The next range starts after the last day of this one. A range from 46000 with
                // length 2 covers 46000 to 46002, so the next begins at 46003 at the earliest.
                dayNumber += length + minute(1, 20);
            }
        }
        set.SaveCalendars();
        ASSERT_EQ(m_messages.Count(), 0u) << m_messages.Texts()[0];

        CFacilityCalendar loaded(&database.Db());
        loaded.LoadCalendars();
        Array<int> ids, loadedIds;
        Array<CString> names, loadedNames;
        set.GetCalendarIds(ids, names);
        loaded.GetCalendarIds(loadedIds, loadedNames);
        ASSERT_EQ(loadedIds.GetCount(), ids.GetCount());
        for (int i = 0; i < ids.GetCount(); ++i) {
            const int id = ids[i];
            EXPECT_EQ(loadedIds[i], id);
            EXPECT_EQ(Utf8FromCString(loadedNames[i]), Utf8FromCString(names[i]));
            for (int day = 1; day <= 7; ++day) {
                EXPECT_EQ(ShiftsOf(loaded, id, day), ShiftsOf(set, id, day)) << id << " " << day;
            }
            Array<COleDateTime> from, to, loadedFrom, loadedTo;
            set.GetCalendarExceptionDates(id, from, to);
            loaded.GetCalendarExceptionDates(id, loadedFrom, loadedTo);
            ASSERT_EQ(loadedFrom.GetCount(), from.GetCount()) << id;
            for (int r = 0; r < from.GetCount(); ++r) {
                EXPECT_EQ(loadedFrom[r], from[r]);
                EXPECT_EQ(loadedTo[r], to[r]);
                Array<COleDateTime> s1, e1, s2, e2;
                bool w1 = false, w2 = false;
                set.GetCalendarExceptionTimes(id, w1, from[r], s1, e1);
                loaded.GetCalendarExceptionTimes(id, w2, from[r], s2, e2);
                EXPECT_EQ(w1, w2);
                ASSERT_EQ(s1.GetCount(), s2.GetCount());
                for (int k = 0; k < s1.GetCount(); ++k) {
                    EXPECT_EQ(s1[k], s2[k]);
                    EXPECT_EQ(e1[k], e2[k]);
                }
            }
        }
        const auto rowsOf = [&](const char* sql) { return database.Rows(sql); };
        // The ORDER BY matters: an engine may return rewritten rows in another order, which would
        // look like a change.
        const char* const tables[] = {
            "SELECT * FROM CalendarSummary ORDER BY CalendarID",
            "SELECT * FROM CalendarWorkingTimeSummary ORDER BY CalendarID, DayOfWeek",
            "SELECT * FROM CalendarExceptionSummary ORDER BY CalendarID, FromDate"};
        std::vector<TableRows> before;
        for (const char* sql : tables) {
            before.push_back(rowsOf(sql));
        }
        // Saves the loaded set, not the one that wrote the rows, so a value altered by loading
        // would show up as a changed row.
        loaded.SaveCalendars();
        for (size_t t = 0; t < 3; ++t) {
            EXPECT_EQ(rowsOf(tables[t]), before[t]) << tables[t];
        }
    }
}

// TEST_P only defines the tests; they run once the suite is instantiated, here with each engine as
// GetParam().
WORKCAL_BOTH_ENGINES(SaveCalendars);

}  // namespace

}  // namespace workcal

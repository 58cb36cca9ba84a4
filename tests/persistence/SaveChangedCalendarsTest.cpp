// A save writes the calendars that changed since the set last loaded or saved them, and leaves
// the tables as a save of every calendar would: random edit sequences on both engines, each
// save's tables compared row by row with those of a set that writes every calendar; and the
// work of a save, which grows with the calendars changed, not with the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "support/CalendarState.h"
#include "support/CalendarTablesFixture.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

class SaveChangedCalendars : public CalendarTables {
protected:
    // Each table of `database`, every row as text, sorted.
    static std::vector<TableRows> TablesOf(TestDatabase& database) {
        std::vector<TableRows> tables;
        for (const char* table :
             {"CalendarSummary", "CalendarWorkingTimeSummary", "CalendarExceptionSummary"}) {
            TableRows rows = database.Rows(std::string("SELECT * FROM ") + table);
            std::sort(rows.begin(), rows.end());
            tables.push_back(std::move(rows));
        }
        return tables;
    }

    // The statements of one save of `set`, in order.
    Strings StatementsOfASave(CFacilityCalendar& set) {
        Strings statements;
        Db().SetStatementHook([&](const std::string& sql) { statements.push_back(sql); });
        set.SaveCalendars();
        Db().SetStatementHook(nullptr);
        return statements;
    }

    // Stores calendar 7 and `others` more (ids from 100), each with a weekly pattern and
    // exceptions.
    void StoreProject(int others) {
        CFacilityCalendar set(&Db());
        for (int n = 0; n <= others; ++n) {
            const int id = n == 0 ? 7 : 99 + n;
            set.AddNewCalendar(id, CStringFromUtf8("Calendar " + std::to_string(id)), false);
            set.SetCalendarShift(id, DataCalendar::WeekDay(2), At(8), At(12));
            set.SetCalendarShift(id, DataCalendar::WeekDay(3), At(8), At(12));
            set.SetCalendarException(id, COleDateTime(2026, 12, 24, 0, 0, 0),
                                     COleDateTime(2026, 12, 26, 0, 0, 0), At(0), At(0));
        }
        set.SaveCalendars();
        ASSERT_EQ(m_messages.Count(), 0u);
    }
};

// Random shifts for a day: up to three in line order, none of them empty.
CMultiWorkShift RandomShifts(std::mt19937& rng) {
    CMultiWorkShift shifts;
    int hour = static_cast<int>(rng() % 6);
    const int count = static_cast<int>(rng() % 4);
    for (int i = 0; i < count && hour < 22; ++i) {
        const int end = hour + 1 + static_cast<int>(rng() % 4);
        shifts.Add(At(hour), At(std::min(end, 23)));
        hour = std::min(end, 23) + 1;
    }
    return shifts;
}

// Edits of every kind a host makes, at random, each followed by a save; after each save the
// tables are those that a set writing every calendar leaves in a second database that went
// through the same saves: weekdays and exceptions changed (through the set, through Calendar(id)
// and through a reference kept across saves and then marked), calendars added, deleted, added
// again under a deleted id, copied, renamed, overwritten, changed and changed back, reloads, and
// the set copied (the host going on with the copy).
// The tables start with rows in another form than ours (a weekday in two rows, a range in
// pieces), which the first save rewrites as a save of every calendar does.
TEST_P(SaveChangedCalendars, RandomEditsStoreWhatASaveOfEveryCalendarStores) {
    TestDatabase everyCalendar(GetParam());  // saved by a set that writes every calendar
    ASSERT_TRUE(CreateCalendarTables(everyCalendar.Db()));
    const auto both = [&](const std::string& sql) {
        Database().Exec(sql);
        everyCalendar.Exec(sql);
    };
    both("DROP INDEX CalendarWorkingTimeSummary_CalendarID_DayOfWeek");
    for (int id = 1; id <= 4; ++id) {
        both("INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES (" +
             std::to_string(id) + ", 'Stored " + std::to_string(id) + "')");
        both(
            "INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, Working, FromTime1, "
            "ToTime1) VALUES (" +
            std::to_string(id) + ", 2, " + Bool(true) + ", " + Time("08:00") + ", " +
            Time("12:00") + ")");
    }
    // Calendar 2: Monday in two rows; calendar 3: one free range stored in two pieces.
    both(
        "INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, Working, FromTime1, "
        "ToTime1) VALUES (2, 2, " +
        Bool(true) + ", " + Time("13:00") + ", " + Time("17:00") + ")");
    for (const char* day : {"2026-12-24", "2026-12-25"}) {
        both(
            "INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working) VALUES "
            "(3, " +
            Date(day) + ", " + Date(day) + ", " + Bool(false) + ")");
    }

    std::mt19937 rng(20270105);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto owned = std::make_unique<CFacilityCalendar>(&Db());
    owned->LoadCalendars();
    CFacilityCalendar* set = owned.get();
    const int keptId = 1;
    CSingleCalendar* kept = &set->Calendar(keptId);  // a reference a host keeps across saves
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        Array<int> ids;
        Array<CString> names;
        set->GetCalendarIds(ids, names);
        const int id = ids.GetCount() > 0 ? ids[pick(ids.GetCount())] : 1;
        std::vector<int> overwrite;
        switch (step == 0 ? -1 : pick(12)) {
            case 0:
                set->Calendar(id).GetDay(pick(7)).Shifts() = RandomShifts(rng);
                break;
            case 1: {
                const COleDateTime from(2026, 12, 20 + pick(8), 0, 0, 0);
                const COleDateTime to = from + COleDateTimeSpan(pick(3), 0, 0, 0);
                set->SetCalendarException(id, from, to, At(0), At(0));
                const CMultiWorkShift shifts = RandomShifts(rng);
                for (int i = 0; i < shifts.Number(); ++i) {
                    set->SetCalendarException(id, from, to, shifts.StartAt(i), shifts.EndAt(i));
                }
                break;
            }
            case 2:
                set->Calendar(id).Exceptions().Remove(
                    COleDateTime(2026, 12, 20 + pick(8), 0, 0, 0));
                break;
            case 3: {
                const int added = 1 + pick(9);  // may be a deleted id: it comes back
                set->AddNewCalendar(added, CStringFromUtf8("Added " + std::to_string(step)), false);
                set->SetCalendarShift(added, DataCalendar::WeekDay(1 + pick(7)), At(6), At(9));
                break;
            }
            case 4:
                if (ids.GetCount() > 1) {
                    set->DeleteCalendar(id);
                }
                break;
            case 5:
                set->CopyCalendar(id, ids[pick(ids.GetCount())]);
                break;
            case 6:
                set->Calendar(id).SetName(CStringFromUtf8("Renamed " + std::to_string(step)));
                break;
            case 7:
                // Through the reference kept since the load, marked as the index needs it too.
                if (set->FindCalendar(keptId) != nullptr) {
                    kept->GetDay(pick(7)).Shifts() = RandomShifts(rng);
                    set->MarkCalendarsChanged();
                }
                break;
            case 8: {
                // Changed, then changed back: as it was.
                CMultiWorkShift& monday = set->Calendar(id).GetDay(1).Shifts();
                const CMultiWorkShift before = monday;
                monday = RandomShifts(rng);
                monday = before;
                break;
            }
            case 9:
                overwrite = {id};
                set->Calendar(id).GetDay(pick(7)).Shifts() = RandomShifts(rng);
                break;
            case 10:
                set->LoadCalendars();
                break;
            case 11:
                // The host goes on with a copy of the set, and changes it.
                owned = std::make_unique<CFacilityCalendar>(*set);
                set = owned.get();
                kept = &set->Calendar(keptId);
                set->Calendar(id).GetDay(pick(7)).Shifts() = RandomShifts(rng);
                break;
            default:
                break;  // the first save: the rows in another form are rewritten
        }
        set->OverwriteOnNextSave(overwrite);
        set->SaveCalendars();
        ASSERT_EQ(m_messages.Texts(), Strings{});
        ASSERT_EQ(set->GetLastSaveOutcome().state, SaveState::saved);

        CFacilityCalendar all(&everyCalendar.Db());  // never loaded: writes every calendar
        static_cast<CCalendar&>(all) = *set;
        all.OverwriteOnNextSave(overwrite);
        all.SaveCalendars();
        ASSERT_EQ(m_messages.Texts(), Strings{});
        ASSERT_EQ(TablesOf(Database()), TablesOf(everyCalendar));
    }
    // And what is stored of each calendar of the set is the set's (the rows of those it
    // deleted stay; stored names are not rewritten).
    CFacilityCalendar fresh(&Db());
    fresh.LoadCalendars();
    const std::map<int, std::string> stored = SetStateOf(fresh);
    for (const auto& [id, meant] : SetStateOf(*set)) {
        ASSERT_EQ(stored.count(id), 1u) << id;
        EXPECT_EQ(stored.at(id).substr(stored.at(id).find(':')), meant.substr(meant.find(':')));
    }
}

// A save's statements grow with the calendars changed, not with the project: one changed
// calendar costs the same statements beside one other calendar as beside forty, and a save with
// nothing changed sends none.
TEST_P(SaveChangedCalendars, ASaveCostsWhatChangedNotWhatIsStored) {
    std::vector<Strings> statements;
    for (const int others : {1, 40}) {
        SCOPED_TRACE(std::to_string(others) + " other calendars");
        for (const char* table :
             {"CalendarSummary", "CalendarWorkingTimeSummary", "CalendarExceptionSummary"}) {
            Database().Exec(std::string("DELETE FROM ") + table);
        }
        StoreProject(others);
        CFacilityCalendar set(&Db());
        set.LoadCalendars();
        EXPECT_EQ(StatementsOfASave(set), Strings{}) << "nothing changed";
        set.SetCalendarShift(7, DataCalendar::WeekDay(4), At(9), At(10));
        set.SetCalendarException(7, COleDateTime(2026, 12, 31, 0, 0, 0),
                                 COleDateTime(2026, 12, 31, 0, 0, 0), At(0), At(0));
        statements.push_back(StatementsOfASave(set));
        EXPECT_EQ(m_messages.Count(), 0u);
        EXPECT_EQ(set.GetLastSaveOutcome().state, SaveState::saved);
        EXPECT_EQ(StatementsOfASave(set), Strings{}) << "saved already";
        CFacilityCalendar fresh(&Db());
        fresh.LoadCalendars();
        EXPECT_EQ(SetStateOf(fresh), SetStateOf(set));
    }
    EXPECT_EQ(statements[0], statements[1]);
}

WORKCAL_BOTH_ENGINES(SaveChangedCalendars);

}  // namespace

}  // namespace workcal

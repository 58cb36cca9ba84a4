// The calendars' time zones in a project database (persistence/CalendarTimeZoneRows.h), on both
// engines: a load gives each calendar its stored zone, a save writes what changed, the conflict
// check sees a zone someone else set, a row of no calendar is ignored and removed by the next
// save (so a newly drawn id meets no stale zone), a name that is no zone is noted and left, a
// database without the table has floating calendars only and refuses to lose a zone silently,
// and a failing write of a zone row is handled as any other step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "persistence/CalendarTimeZoneRows.h"
#include "support/CalendarTablesFixture.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

class CalendarTimeZoneRows : public CalendarTables {
protected:
    void SetUp() override {
        CalendarTables::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(CreateCalendarTimeZoneTable(Db()));
        AddCalendar(1, "One");
        AddWeekday(1, 2, true, {"08:00-12:00"});
        AddCalendar(2, "Two");
        AddWeekday(2, 2, true, {"22:00-00:00"});  // to midnight
    }
    void AddZone(int id, const std::string& zone) {
        Database().Exec("INSERT INTO CalendarTimeZone (CalendarID, TimeZone) VALUES (" +
                        std::to_string(id) + ", '" + zone + "')");
    }
    TableRows Zones() {
        return Database().Rows("SELECT CalendarID, TimeZone FROM CalendarTimeZone ORDER BY 1");
    }
    std::unique_ptr<CFacilityCalendar> Loaded() {
        auto set = std::make_unique<CFacilityCalendar>(&Db());
        set->LoadCalendars();
        return set;
    }
    MessageBoxRecorder m_messages;
};

TEST_P(CalendarTimeZoneRows, ALoadGivesEachCalendarItsZoneAndASaveWritesWhatChanged) {
    AddZone(2, "Europe/Berlin");
    auto set = Loaded();
    EXPECT_EQ(set->GetCalendarTimeZoneName(1), "");
    EXPECT_EQ(set->GetCalendarTimeZoneName(2), "Europe/Berlin");
    EXPECT_TRUE(set->GetLoadNotes().empty());

    ASSERT_TRUE(set->SetCalendarTimeZone(1, "Asia/Kolkata"));
    ASSERT_TRUE(set->SetCalendarTimeZone(2, ""));
    set->SaveCalendars();
    EXPECT_EQ(set->GetLastSaveOutcome().state, SaveState::saved);
    EXPECT_TRUE(m_messages.Texts().empty());
    EXPECT_EQ(Zones(), (TableRows{{"1", "Asia/Kolkata"}}));
    EXPECT_EQ(Loaded()->GetCalendarTimeZoneName(1), "Asia/Kolkata");

    // Saved again unchanged: nothing to write. Changed: the row is rewritten in its place.
    set->SaveCalendars();
    EXPECT_EQ(set->GetLastSaveOutcome().state, SaveState::saved);
    ASSERT_TRUE(set->SetCalendarTimeZone(1, "America/St_Johns"));
    set->SaveCalendars();
    EXPECT_EQ(Zones(), (TableRows{{"1", "America/St_Johns"}}));

    // A copy of the set carries the zones; a calendar copied in memory takes its source's.
    CFacilityCalendar copy(*set);
    EXPECT_EQ(copy.GetCalendarTimeZoneName(1), "America/St_Johns");
    copy.AddNewCalendar(7, L"Seven", false);
    copy.CopyCalendar(7, 1);
    copy.SaveCalendars();
    EXPECT_EQ(Zones(), (TableRows{{"1", "America/St_Johns"}, {"7", "America/St_Johns"}}));
}

TEST_P(CalendarTimeZoneRows, AZoneSomeoneElseSetIsAChangeOfTheirs) {
    auto mine = Loaded();
    auto theirs = Loaded();
    ASSERT_TRUE(theirs->SetCalendarTimeZone(1, "Europe/Dublin"));
    theirs->SaveCalendars();
    ASSERT_EQ(Zones(), (TableRows{{"1", "Europe/Dublin"}}));

    // Mine changed calendar 1 too: refused, theirs stays.
    ASSERT_TRUE(mine->SetCalendarTimeZone(1, "Pacific/Apia"));
    mine->SaveCalendars();
    EXPECT_EQ(mine->GetLastSaveOutcome().refused, (std::vector<int>{1}));
    EXPECT_EQ(Zones(), (TableRows{{"1", "Europe/Dublin"}}));
    EXPECT_EQ(m_messages.Texts(),
              (Strings{"Calendar \"One\" was changed by someone else; your changes to it were not "
                       "saved"}));

    // Taking theirs brings their zone.
    ASSERT_TRUE(mine->TakeStoredCalendars({1}));
    EXPECT_EQ(mine->GetCalendarTimeZoneName(1), "Europe/Dublin");
}

TEST_P(CalendarTimeZoneRows, ARowOfNoCalendarIsIgnoredAndRemovedByTheNextSave) {
    AddZone(999, "Europe/Berlin");
    AddZone(2, "Asia/Kathmandu");
    auto set = Loaded();
    EXPECT_EQ(set->FindCalendar(999), nullptr);
    EXPECT_TRUE(set->GetLoadNotes().empty());
    // A calendar under that id now: it is floating, whatever the stale row said.
    set->AddNewCalendar(999, L"New", false);
    set->SaveCalendars();
    EXPECT_EQ(set->GetLastSaveOutcome().state, SaveState::saved);
    EXPECT_EQ(Zones(), (TableRows{{"2", "Asia/Kathmandu"}}));
    EXPECT_EQ(Loaded()->GetCalendarTimeZoneName(999), "");

    // And one drawn with a zone of its own gets its own.
    AddZone(555, "Europe/Berlin");
    set->AddNewCalendar(555, L"Drawn", false);
    ASSERT_TRUE(set->SetCalendarTimeZone(555, "America/New_York"));
    set->SaveCalendars();
    EXPECT_EQ(set->GetLastSaveOutcome().state, SaveState::saved);
    EXPECT_EQ(Zones(), (TableRows{{"2", "Asia/Kathmandu"}, {"555", "America/New_York"}}));
}

TEST_P(CalendarTimeZoneRows, ANameThatIsNoZoneIsNotedAndLeftUntilTheCalendarChanges) {
    AddZone(1, "Mars/Olympus");
    auto set = Loaded();
    EXPECT_EQ(set->GetCalendarTimeZoneName(1), "");
    ASSERT_EQ(set->GetLoadNotes().size(), 1u);
    EXPECT_EQ(Utf8FromCString(set->GetLoadNotes()[0].row), "CalendarTimeZone row \"Mars/Olympus\"");
    EXPECT_NE(Utf8FromCString(set->GetLoadNotes()[0].reason).find("no time zone is named"),
              std::string::npos);
    set->SaveCalendars();  // nothing changed: the row stays
    EXPECT_EQ(Zones(), (TableRows{{"1", "Mars/Olympus"}}));
    set->SetCalendarShift(1, DataCalendar::Friday, At(9), At(10));
    EXPECT_EQ(set->GetRowsTheNextSaveRemoves().size(), 1u);
    set->SaveCalendars();
    EXPECT_TRUE(Zones().empty());
}

TEST_P(CalendarTimeZoneRows, ADatabaseWithoutTheTableHasFloatingCalendarsAndKeepsNoZoneSilently) {
    AddZone(2, "Europe/Berlin");
    Database().Exec("DROP TABLE CalendarTimeZone");
    auto set = Loaded();
    EXPECT_EQ(set->GetCalendarTimeZoneName(2), "");
    // A floating calendar saves as ever.
    set->SetCalendarShift(1, DataCalendar::Friday, At(9), At(10));
    set->SaveCalendars();
    EXPECT_EQ(set->GetLastSaveOutcome().state, SaveState::saved);
    EXPECT_TRUE(m_messages.Texts().empty());
    // A zoned one: its other rows are saved, and the zone is said to be lost...
    ASSERT_TRUE(set->SetCalendarTimeZone(2, "Europe/Berlin"));
    set->SetCalendarShift(2, DataCalendar::Friday, At(9), At(10));
    set->SaveCalendars();
    const std::string lost =
        "The time zone of calendar \"Two\" (Europe/Berlin) was not saved: the database has no "
        "table CalendarTimeZone to keep time zones in (workcal init --add-missing adds it)";
    EXPECT_EQ(set->GetLastSaveOutcome().state, SaveState::partlySaved);
    EXPECT_EQ(set->GetLastSaveOutcome().incomplete, (std::vector<int>{2}));
    EXPECT_EQ(m_messages.Texts(), (Strings{lost + "."}));
    EXPECT_EQ(Database().Count("CalendarWorkingTimeSummary WHERE CalendarID = 2"), 2);
    // ...and under all or nothing, nothing is.
    m_messages.Clear();
    CFacilityCalendar strict(&Db());
    strict.LoadCalendars();
    strict.SetSavePolicy(SavePolicy::allOrNothing);
    ASSERT_TRUE(strict.SetCalendarTimeZone(1, "UTC"));
    strict.SetCalendarShift(1, DataCalendar::Saturday, At(9), At(10));
    strict.SaveCalendars();
    EXPECT_EQ(strict.GetLastSaveOutcome().state, SaveState::notSaved);
    EXPECT_NE(Utf8FromCString(strict.GetLastSaveOutcome().reason)
                  .find("The time zone of calendar \"One\" (UTC) was not saved"),
              std::string::npos);
    EXPECT_EQ(Database().Count("CalendarWorkingTimeSummary WHERE CalendarID = 1 AND DayOfWeek = 7"),
              0);
}

TEST_P(CalendarTimeZoneRows, AFailingWriteOfAZoneRowIsHandledAsAnyStep) {
    auto set = Loaded();
    ASSERT_TRUE(set->SetCalendarTimeZone(1, "Europe/Berlin"));
    ASSERT_TRUE(set->SetCalendarTimeZone(2, "Africa/Casablanca"));
    Db().SetStatementHook(RecurringFault("INSERT INTO CalendarTimeZone", 1));
    set->SaveCalendars();
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(set->GetLastSaveOutcome().state, SaveState::partlySaved);
    EXPECT_EQ(set->GetLastSaveOutcome().incomplete, (std::vector<int>{1}));
    EXPECT_EQ(Zones(), (TableRows{{"2", "Africa/Casablanca"}}));
    EXPECT_EQ(Db().GetTransactionDepth(), 0);
    // Saved again, the zone not stored yet is written.
    m_messages.Clear();
    set->SaveCalendars();
    EXPECT_EQ(set->GetLastSaveOutcome().state, SaveState::saved);
    EXPECT_EQ(Zones(), (TableRows{{"1", "Europe/Berlin"}, {"2", "Africa/Casablanca"}}));
}

WORKCAL_BOTH_ENGINES(CalendarTimeZoneRows);

}  // namespace

}  // namespace workcal

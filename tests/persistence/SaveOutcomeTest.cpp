// What a host does after a save, on both engines: the outcome it reads (saved, partly saved,
// not saved), a retry of the same set, "Overwrite their changes" and "Take theirs" for the
// calendars refused as changed by someone else, a calendar two writers add under one id, the
// all-or-nothing policy, and the stored rows that the next save removes.
#include <gtest/gtest.h>

#include <algorithm>

#include "persistence/StoredCalendarRows.h"
#include "support/CalendarState.h"
#include "support/TwoWritersFixture.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;
using Ids = std::vector<int>;

class SaveOutcomes : public TwoWriters {
protected:
    // What a fresh load of the database holds.
    std::map<int, std::string> Stored() {
        MessageBoxRecorder quiet;
        CFacilityCalendar fresh(&Db());
        fresh.LoadCalendars();
        return SetStateOf(fresh);
    }
    // Theirs changes calendar 1's Monday, and mine changes calendars 1 and 2: mine's save
    // refuses calendar 1.
    void MakeAConflictOnOne() {
        SetMonday(*m_theirs, 1, 10, 12);
        m_theirs->SaveCalendars();
        SetMonday(*m_mine, 1, 9, 12);
        SetMonday(*m_mine, 2, 7, 12);
    }
    const SaveOutcome& Outcome() { return m_mine->GetLastSaveOutcome(); }
};

TEST_P(SaveOutcomes, ASaveTellsSavedPartlySavedAndNotSaved) {
    EXPECT_EQ(Outcome().state, SaveState::none);
    SetMonday(*m_mine, 2, 9, 12);
    m_mine->SaveCalendars();
    EXPECT_EQ(Outcome().state, SaveState::saved);
    EXPECT_TRUE(Outcome().refused.empty());
    EXPECT_FALSE(Outcome().CanRetry());

    MakeAConflictOnOne();
    m_messages.Clear();
    m_mine->SaveCalendars();
    EXPECT_EQ(m_messages.Texts(), Strings{Conflict("One")});
    EXPECT_EQ(Outcome().state, SaveState::partlySaved);
    EXPECT_EQ(Outcome().refused, Ids{1});
    EXPECT_TRUE(Outcome().incomplete.empty());
    EXPECT_FALSE(Outcome().CanRetry()) << "a refused calendar stays refused";

    // A write that fails: the calendar is incomplete, and a retry stores it.
    m_mine->TakeStoredCalendars({1});
    SetMonday(*m_mine, 2, 6, 12);
    m_messages.Clear();
    Db().SetStatementHook(RecurringFault("UPDATE CalendarWorkingTimeSummary", 1));
    m_mine->SaveCalendars();
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(Outcome().state, SaveState::partlySaved);
    EXPECT_EQ(Outcome().incomplete, Ids{2});
    EXPECT_TRUE(Outcome().CanRetry());
    const std::map<int, std::string> meant = SetStateOf(*m_mine);
    m_messages.Clear();
    m_mine->SaveCalendars();
    EXPECT_EQ(m_messages.Texts(), Strings{});
    EXPECT_EQ(Outcome().state, SaveState::saved);
    EXPECT_EQ(Stored(), meant);
}

// Another writer holds the write lock during the save: nothing is saved, the set keeps every
// edit, and the same save once the lock is free stores them all.
TEST_P(SaveOutcomes, ASaveRefusedByALockIsRetriedWithEveryEditKept) {
    SetMonday(*m_mine, 1, 9, 12);
    SetMonday(*m_mine, 2, 10, 12);
    m_mine->AddNewCalendar(3, L"Three", false);
    m_mine->SetCalendarException(3, COleDateTime(2026, 12, 24, 0, 0, 0),
                                 COleDateTime(2026, 12, 24, 0, 0, 0), At(0), At(0));
    const std::map<int, std::string> meant = SetStateOf(*m_mine);
    const auto before = AllRows();
    Db().SetBusyTimeout(100);
    m_otherDb->BeginTrans(DaoTransaction::write);
    m_mine->SaveCalendars();
    EXPECT_EQ(Outcome().state, SaveState::notSaved);
    EXPECT_EQ(Outcome().cause, DaoErrorKind::locked);
    EXPECT_NE(Utf8FromCString(Outcome().reason).find("locked"), std::string::npos);
    EXPECT_TRUE(Outcome().CanRetry());
    EXPECT_EQ(AllRows(), before);
    EXPECT_EQ(SetStateOf(*m_mine), meant);
    m_otherDb->Rollback();
    m_messages.Clear();
    m_mine->SaveCalendars();
    Db().SetBusyTimeout(CDaoDatabase::kDefaultBusyTimeoutMs);
    EXPECT_EQ(m_messages.Texts(), Strings{});
    EXPECT_EQ(Outcome().state, SaveState::saved);
    EXPECT_EQ(Stored(), meant);
}

// "Overwrite their changes": the next save writes the refused calendar over theirs, its name
// included, so that nothing of theirs is mixed into it.
TEST_P(SaveOutcomes, OverwriteWritesTheRefusedCalendarsOverWhatIsStored) {
    MakeAConflictOnOne();
    ASSERT_EQ(RenameStoredCalendar(*m_otherDb, 1, L"Their one"), 1);
    m_mine->SaveCalendars();
    ASSERT_EQ(Outcome().refused, Ids{1});
    m_mine->OverwriteOnNextSave(Outcome().refused);
    m_messages.Clear();
    m_mine->SaveCalendars();
    EXPECT_EQ(m_messages.Texts(), Strings{});
    EXPECT_EQ(Outcome().state, SaveState::saved);
    EXPECT_EQ(Stored(), SetStateOf(*m_mine));
    EXPECT_EQ(CalendarRows(), (TableRows{{"1", "One"}, {"2", "Two"}}));
    // Once written, the calendar is compared again: their next change is not overwritten.
    SetMonday(*m_theirs, 1, 11, 12);
    m_theirs->OverwriteOnNextSave({1});
    m_theirs->SaveCalendars();
    SetMonday(*m_mine, 1, 6, 12);
    m_mine->SaveCalendars();
    EXPECT_EQ(Outcome().refused, Ids{1});
}

// "Take theirs": only the refused calendars are read again; the other edits, and the current
// calendar, stay; the next save stores them without a word.
TEST_P(SaveOutcomes, TakeTheirsReloadsOnlyTheRefusedCalendars) {
    MakeAConflictOnOne();
    m_mine->SetCurrentCalendar(2);
    m_mine->AddNewCalendar(3, L"Three", false);  // made current by the set
    m_mine->SetCurrentCalendar(2);
    m_mine->SaveCalendars();
    ASSERT_EQ(Outcome().refused, Ids{1});
    SetMonday(*m_mine, 2, 5, 12);  // edited further after the save
    ASSERT_TRUE(m_mine->TakeStoredCalendars(Outcome().refused));
    EXPECT_EQ(ShiftsOf(*m_mine, 1, 2), Strings{"10:00-12:00"});
    EXPECT_EQ(ShiftsOf(*m_mine, 2, 2), Strings{"05:00-12:00"});
    EXPECT_EQ(m_mine->GetCurrentCalendar(), 2);
    m_messages.Clear();
    m_mine->SaveCalendars();
    EXPECT_EQ(m_messages.Texts(), Strings{});
    EXPECT_EQ(Outcome().state, SaveState::saved);
    EXPECT_EQ(Stored(), SetStateOf(*m_mine));

    // A calendar someone else deleted leaves the set when it is taken.
    ASSERT_EQ(DeleteStoredCalendar(*m_otherDb, 3), 1);
    ASSERT_TRUE(m_mine->TakeStoredCalendars({3}));
    EXPECT_EQ(m_mine->FindCalendar(3), nullptr);
    EXPECT_EQ(m_mine->GetNumCalendars(), 2);
}

// Two writers add a calendar under the same id: the second is refused by name, and the stored
// calendar is all the first writer's.
TEST_P(SaveOutcomes, ACalendarAddedUnderAnIdSomeoneElseAddedMeanwhileIsRefused) {
    m_theirs->AddNewCalendar(5, L"Theirs", false);
    m_theirs->SetCalendarShift(5, DataCalendar::WeekDay(3), At(10), At(12));
    m_theirs->SaveCalendars();
    m_mine->AddNewCalendar(5, L"Mine", false);
    m_mine->SetCalendarShift(5, DataCalendar::WeekDay(2), At(9), At(12));
    SetMonday(*m_mine, 1, 7, 12);
    m_mine->SaveCalendars();
    EXPECT_EQ(m_messages.Texts(), Strings{Conflict("Mine")});
    EXPECT_EQ(Outcome().refused, Ids{5});
    const std::map<int, std::string> stored = Stored();
    EXPECT_EQ(stored.at(5), "Theirs: Sun|Mon|Tue 10:00-12:00|Wed|Thu|Fri|Sat|");
    EXPECT_EQ(ShiftsOf(*m_mine, 1, 2), Strings{"07:00-12:00"});
    EXPECT_EQ(stored.at(1), SetStateOf(*m_mine).at(1));  // the other calendars are saved
}

// All or nothing (the command line's policy): a refused calendar, or a failing write, stores
// nothing at all, and says so in one sentence.
TEST_P(SaveOutcomes, AllOrNothingStoresNothingWhenOneCalendarCannotBeSaved) {
    m_mine->SetSavePolicy(SavePolicy::allOrNothing);
    MakeAConflictOnOne();
    const auto before = AllRows();
    m_mine->SaveCalendars();
    EXPECT_EQ(m_messages.Texts(), Strings{Conflict("One")});
    EXPECT_EQ(Outcome().state, SaveState::notSaved);
    EXPECT_EQ(Outcome().refused, Ids{1});
    EXPECT_EQ(Utf8FromCString(Outcome().reason), Conflict("One"));
    EXPECT_EQ(AllRows(), before);

    ASSERT_TRUE(m_mine->TakeStoredCalendars({1}));
    m_messages.Clear();
    Db().SetStatementHook(RecurringFault("INSERT INTO CalendarWorkingTimeSummary", 1));
    m_mine->AddNewCalendar(3, L"Three", false);
    m_mine->SetCalendarShift(3, DataCalendar::WeekDay(2), At(8), At(9));
    m_mine->SaveCalendars();
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(m_messages.Texts(), Strings{"The calendars were not saved: injected failure."});
    EXPECT_EQ(Outcome().state, SaveState::notSaved);
    EXPECT_EQ(Utf8FromCString(Outcome().reason), "injected failure");
    EXPECT_EQ(AllRows(), before);

    // Both: a calendar refused is found before any write, also before one that would fail.
    SetMonday(*m_theirs, 2, 11, 12);
    m_theirs->SaveCalendars();
    const auto withTheirs = AllRows();
    m_messages.Clear();
    Db().SetStatementHook(RecurringFault("UPDATE CalendarWorkingTimeSummary", 1));
    SetMonday(*m_mine, 1, 6, 12);  // written first, and failing
    m_mine->SaveCalendars();
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(m_messages.Texts(), Strings{Conflict("Two")});
    EXPECT_EQ(Outcome().refused, Ids{2});
    EXPECT_EQ(AllRows(), withTheirs);
}

// The rows that the next save removes unasked are those the load could not use, in the
// calendars the save writes: listed before, gone after; the rows a save leaves are not listed.
// A calendar nobody changed is not written, so its rows stay, and none of them is listed.
TEST_P(SaveOutcomes, TheRowsTheNextSaveRemovesAreListedAndRemoved) {
    DropCalendarKeys();
    AddCalendar(3, "Three");
    AddCalendar(4, "Four");
    Database().Exec("DELETE FROM CalendarWorkingTimeSummary");
    AddWeekday(3, 2, true, {"08:00-", "13:00-17:00"});  // half a slot
    AddWeekday(3, 3, true, {"08:00-12:00"});
    AddWeekday(3, 3, true, {"13:00-17:00"});                 // a weekday stored twice
    AddWeekday(3, 9, true, {"08:00-12:00"});                 // no weekday: left alone
    AddException(3, "2026-12-26", "2026-12-24", false, {});  // a range of no date
    AddException(3, "2026-12-31", "2026-12-31", true, {"08:00-12:00"});
    AddException(4, "2026-12-26", "2026-12-24", false, {});  // calendar 4 is deleted below
    Database().Exec("INSERT INTO CalendarSummary VALUES (NULL, 'Nobody')");  // left alone
    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    set.DeleteCalendar(4);  // a save leaves its rows
    const auto listedRows = [&] {
        Strings listed;
        for (const CFacilityCalendar::LoadNote& note : set.GetRowsTheNextSaveRemoves()) {
            listed.push_back(std::to_string(note.calendar) + " " + Utf8FromCString(note.row) +
                             ": " + Utf8FromCString(note.reason));
        }
        std::sort(listed.begin(), listed.end());
        return listed;
    };
    EXPECT_EQ(listedRows(), Strings{}) << "calendar 3 is unchanged";
    const std::vector<TableRows> unchanged = AllRows();
    set.SaveCalendars();
    EXPECT_EQ(m_messages.Texts(), Strings{});
    EXPECT_EQ(set.GetLastSaveOutcome().state, SaveState::saved);
    EXPECT_EQ(AllRows(), unchanged);

    set.SetCalendarShift(3, DataCalendar::WeekDay(2), At(17), At(18));  // Monday: 13-17, 17-18
    EXPECT_EQ(listedRows(),
              (Strings{"3 CalendarExceptionSummary row 2026-12-26 to 2026-12-24: FromDate is after "
                       "ToDate",
                       "3 CalendarWorkingTimeSummary row for Monday: FromTime1 has no ToTime1",
                       "3 CalendarWorkingTimeSummary rows for Tuesday: 2 rows for one weekday: "
                       "their shifts are loaded one after the other; a save writes them into the "
                       "first row and leaves the others free"}));
    const TableRows weekBefore = WeekRows();
    set.SaveCalendars();
    EXPECT_EQ(m_messages.Texts(), Strings{});
    EXPECT_EQ(ExceptionRows(),
              (TableRows{{"3", "2026-12-31 00:00:00", "2026-12-31 00:00:00", "1",
                          "1899-12-30 08:00:00", "1899-12-30 12:00:00", "NULL", "NULL", "NULL",
                          "NULL", "NULL", "NULL", "NULL", "NULL"},
                         {"4", "2026-12-26 00:00:00", "2026-12-24 00:00:00", "0", "NULL", "NULL",
                          "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}));
    const TableRows week = WeekRows();
    ASSERT_EQ(week.size(), 4u);
    EXPECT_EQ(week[0][3], "1899-12-30 13:00:00") << "Monday without its half slot";
    EXPECT_EQ(week[0][4], "1899-12-30 17:00:00");
    EXPECT_EQ(week[0][5], "1899-12-30 17:00:00");
    EXPECT_EQ(week[0][6], "1899-12-30 18:00:00");
    EXPECT_EQ(week[3], weekBefore[3]) << "DayOfWeek 9 as it was";
    EXPECT_EQ(CalendarRows().size(), 5u);
}

WORKCAL_BOTH_ENGINES(SaveOutcomes);

}  // namespace

}  // namespace workcal

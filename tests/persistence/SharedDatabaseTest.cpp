// Two calendar sets saving into one database, as two programs or two hosts do: a save leaves
// alone what someone else changed since this set loaded it, and says so when that loses edits.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/TwoWritersFixture.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

class SharedDatabase : public TwoWriters {
protected:
    // Monday of calendar `id` as stored, read by a set of its own.
    Strings StoredMonday(int id) {
        CFacilityCalendar fresh(&Db());
        fresh.LoadCalendars();
        return ShiftsOf(fresh, id, 2);
    }
    // A program that writes without taking the writers' lock changes calendar `id`'s Monday
    // to 06:00-12:00 as the save's first weekday update is about to be sent.
    void ChangeMondayUnderTheWrites(int id) {
        auto changed = std::make_shared<bool>(false);
        Db().SetStatementHook([this, id, changed](const std::string& sql) {
            if (!*changed && sql.rfind("UPDATE CalendarWorkingTimeSummary", 0) == 0) {
                *changed = true;
                m_otherDb->Execute(CStringFromUtf8(
                    "UPDATE CalendarWorkingTimeSummary SET FromTime1 = '1899-12-30 06:00:00' "
                    "WHERE CalendarID = " +
                    std::to_string(id)));
            }
        });
    }
};

TEST_P(SharedDatabase, EditsOfDifferentCalendarsBothSurvive) {
    SetMonday(*m_mine, 1, 9, 12);
    m_mine->SaveCalendars();
    SetMonday(*m_theirs, 2, 10, 12);
    m_theirs->SaveCalendars();
    EXPECT_EQ(StoredMonday(1), (Strings{"09:00-12:00"}));
    EXPECT_EQ(StoredMonday(2), (Strings{"10:00-12:00"}));
    EXPECT_EQ(m_messages.Count(), 0u);

    // The next save of the first set leaves calendar 2 as the other stored it, and writes its
    // own further edits of calendar 1 as a single user's save does.
    SetMonday(*m_mine, 1, 7, 12);
    m_mine->SaveCalendars();
    SetMonday(*m_mine, 1, 6, 12);
    m_mine->SaveCalendars();
    EXPECT_EQ(StoredMonday(1), (Strings{"06:00-12:00"}));
    EXPECT_EQ(StoredMonday(2), (Strings{"10:00-12:00"}));
    EXPECT_EQ(m_messages.Count(), 0u);
}

TEST_P(SharedDatabase, AnEditOfACalendarSomeoneElseChangedIsNotSavedAndSaysSo) {
    SetMonday(*m_mine, 1, 9, 12);
    m_mine->SaveCalendars();
    SetMonday(*m_theirs, 1, 10, 12);
    SetMonday(*m_theirs, 2, 11, 12);
    m_theirs->SaveCalendars();
    EXPECT_EQ(m_messages.Texts(), (Strings{Conflict("One")}));
    EXPECT_EQ(StoredMonday(1), (Strings{"09:00-12:00"}));
    EXPECT_EQ(StoredMonday(2), (Strings{"11:00-12:00"}));            // the others are still saved
    EXPECT_EQ(ShiftsOf(*m_theirs, 1, 2), (Strings{"10:00-12:00"}));  // memory untouched

    // Reloaded, the set sees the other's rows and saves its next edit.
    m_messages.Clear();
    m_theirs->LoadCalendars();
    SetMonday(*m_theirs, 1, 10, 12);
    m_theirs->SaveCalendars();
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_EQ(StoredMonday(1), (Strings{"10:00-12:00"}));
}

// A calendar whose stored rows someone else deleted, or whose exceptions someone else replaced,
// counts as changed just the same.
TEST_P(SharedDatabase, ADeletedOrReplacedCalendarIsLeftAsTheOtherWriterLeftIt) {
    Database().Exec("DELETE FROM CalendarWorkingTimeSummary WHERE CalendarID = 1");
    AddException(2, "2026-12-24", "2026-12-24", false, {});
    m_mine->SaveCalendars();  // nothing edited here: no message, nothing written back
    EXPECT_EQ(m_messages.Count(), 0u);
    EXPECT_TRUE(StoredMonday(1).empty());
    EXPECT_EQ(Database().Count("CalendarExceptionSummary"), 1);
}

// A program that writes without taking the writers' lock changes a row after the save read it
// and before the save's write reaches it: the write finds the row changed, and the calendar is
// left as that program stored it, with the message; the others are saved. (SQLite lets no one
// write while a save holds its lock.)
TEST_P(SharedDatabase, ARowChangedWhileTheSaveRunsIsLeftAsTheOtherWriterStoredIt) {
    if (Database().IsSqlite()) {
        GTEST_SKIP() << "no other writer gets in during a save on SQLite";
    }
    SetMonday(*m_mine, 1, 9, 12);
    SetMonday(*m_mine, 2, 10, 12);
    ChangeMondayUnderTheWrites(1);
    m_mine->SaveCalendars();
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(m_messages.Texts(), (Strings{Conflict("One")}));
    EXPECT_EQ(StoredMonday(1), (Strings{"06:00-12:00"}));
    EXPECT_EQ(StoredMonday(2), (Strings{"10:00-12:00"}));
}

// A program that writes without the writers' lock replaces an exception row of One in its
// place while the save runs: after the save read One, it deletes the row; once nothing the save
// holds sees the row any more, it vacuums the table and its new row takes the old one's place.
// The deletes sent together address each row by its place and the version read there, so the new
// row is not deleted: One is left as that program stored it; Two is saved.
TEST_P(SharedDatabase, ARowReplacedInItsPlaceWhileTheSaveRunsIsNotDeleted) {
    if (Database().IsSqlite()) {
        GTEST_SKIP() << "no other writer gets in during a save on SQLite";
    }
    AddException(1, "2026-12-24", "2026-12-24", false, {});
    AddException(1, "2026-12-25", "2026-12-25", false, {});
    m_mine->LoadCalendars();
    m_mine->Calendar(1).Exceptions().RemoveAll();
    m_mine->SetCalendarException(1, COleDateTime(2026, 12, 31, 0, 0, 0),
                                 COleDateTime(2026, 12, 31, 0, 0, 0), At(0), At(0));
    SetMonday(*m_mine, 2, 9, 12);
    const auto placeOf = [&](const std::string& date) {
        return dao::Run(*m_otherDb,
                        "SELECT CAST(ctid AS text) FROM CalendarExceptionSummary WHERE FromDate = "
                        "'" +
                            date + "'")
            .rows.at(0)
            .at(0)
            .text;
    };
    const std::string place = placeOf("2026-12-24");
    int calendarsRead = 0;
    bool inHook = false;
    std::string newPlace;
    Db().SetStatementHook([&](const std::string& sql) {
        if (inHook) {
            return;
        }
        inHook = true;
        const bool readsACalendar = sql.rfind("SELECT", 0) == 0 &&
                                    sql.find("FROM CalendarSummary WHERE") != std::string::npos;
        if (readsACalendar && ++calendarsRead == 2) {  // One was read: its row goes
            m_otherDb->Execute(
                L"DELETE FROM CalendarExceptionSummary WHERE FromDate = '2026-12-24'");
        } else if (calendarsRead >= 2 && newPlace.empty() &&
                   sql.rfind("DELETE FROM CalendarExceptionSummary", 0) == 0) {
            // Vacuumed once no transaction on the server (the save's own last statement among
            // them, run again) still sees the old row: tried again until the new row lands in
            // its place.
            for (int attempt = 0; attempt < 400 && newPlace != place; ++attempt) {
                if (!newPlace.empty()) {
                    m_otherDb->Execute(
                        L"DELETE FROM CalendarExceptionSummary WHERE FromDate = '2026-12-28'");
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                dao::Run(Db(), "SELECT 1");
                m_otherDb->Execute(L"VACUUM (INDEX_CLEANUP ON) CalendarExceptionSummary");
                m_otherDb->Execute(
                    L"INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, "
                    L"Working) VALUES (1, '2026-12-28', '2026-12-28', false)");
                newPlace = placeOf("2026-12-28");
            }
        }
        inHook = false;
    });
    m_mine->SaveCalendars();
    Db().SetStatementHook(nullptr);
    ASSERT_EQ(newPlace, place) << "the new row did not take the old one's place";
    EXPECT_EQ(m_messages.Texts(), (Strings{Conflict("One")}));
    EXPECT_EQ(ExceptionRows(),
              (TableRows{{"1", "2026-12-25 00:00:00", "2026-12-25 00:00:00", "0", "NULL", "NULL",
                          "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
                         {"1", "2026-12-28 00:00:00", "2026-12-28 00:00:00", "0", "NULL", "NULL",
                          "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}}));
    EXPECT_EQ(StoredMonday(2), (Strings{"09:00-12:00"}));
}

// A conflict found when the writes are sent together, and another when a row changes under
// them: the step-by-step attempt tells each conflict, once.
TEST_P(SharedDatabase, EachConflictIsToldOnceWhenTheWritesSentTogetherFail) {
    if (Database().IsSqlite()) {
        GTEST_SKIP() << "no other writer gets in during a save on SQLite";
    }
    SetMonday(*m_theirs, 1, 10, 12);
    m_theirs->SaveCalendars();
    SetMonday(*m_mine, 1, 9, 12);
    SetMonday(*m_mine, 2, 9, 12);
    ChangeMondayUnderTheWrites(2);
    m_mine->SaveCalendars();
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(m_messages.Texts(), (Strings{Conflict("One"), Conflict("Two")}));
    EXPECT_EQ(m_mine->GetLastSaveOutcome().refused, (std::vector<int>{1, 2}));
    EXPECT_EQ(StoredMonday(1), (Strings{"10:00-12:00"}));
    EXPECT_EQ(StoredMonday(2), (Strings{"06:00-12:00"}));
}

// All or nothing: a row that changes under the writes sent together refuses its calendar when
// the save goes step by step, and nothing at all is stored.
TEST_P(SharedDatabase, AllOrNothingStoresNothingWhenARowChangesUnderTheWrites) {
    if (Database().IsSqlite()) {
        GTEST_SKIP() << "no other writer gets in during a save on SQLite";
    }
    m_mine->SetSavePolicy(SavePolicy::allOrNothing);
    SetMonday(*m_mine, 1, 9, 12);
    SetMonday(*m_mine, 2, 9, 12);
    ChangeMondayUnderTheWrites(2);
    m_mine->SaveCalendars();
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(m_messages.Texts(), (Strings{Conflict("Two")}));
    EXPECT_EQ(m_mine->GetLastSaveOutcome().state, SaveState::notSaved);
    EXPECT_EQ(StoredMonday(1), (Strings{"08:00-12:00"}));
    EXPECT_EQ(StoredMonday(2), (Strings{"06:00-12:00"}));
}

WORKCAL_BOTH_ENGINES(SharedDatabase);

}  // namespace

}  // namespace workcal

// A COMMIT whose answer never came (the server's process frozen after it was sent, then
// resumed, or the connection ended under it): the save finds out on a fresh connection whether
// it was committed, and never reports work lost that was kept, or kept that was lost.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/CalendarTablesFixture.h"
#include "support/FrozenCommit.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

class UnconfirmedCommit : public testing::Test {
protected:
    void SetUp() override {
        if (PostgresTestUri() == nullptr) {
            GTEST_SKIP() << "WORKCAL_TEST_PG_URI is not set: run the tests through ctest";
        }
        m_database = std::make_unique<TestDatabase>(TestEngine::Postgres);
        ASSERT_TRUE(CreateCalendarTables(m_database->Db()));
        m_database->Exec("INSERT INTO CalendarSummary VALUES (1, 'One')");
        // Answers are awaited 2.2 s (busy timeout 0.2 s, connection timeout 2 s).
        m_db.SetBusyTimeout(200);
        m_db.Open(m_database->Name() + L"&connect_timeout=2");
        m_set = std::make_unique<CFacilityCalendar>(&m_db);
        m_set->LoadCalendars();
        m_set->SetCalendarShift(1, DataCalendar::WeekDay(2), At(8), At(12));
        m_freezer = std::make_unique<FrozenCommit>(m_db);
    }
    void TearDown() override { m_freezer.reset(); }
    void FreezeAtCommitFor(double seconds) { m_freezer->FreezeAtCommitFor(seconds); }
    // The Monday rows that a fresh reader sees.
    int StoredMondays() {
        return std::stoi(m_database->Rows(
            "SELECT count(*) FROM CalendarWorkingTimeSummary WHERE DayOfWeek = 2")[0][0]);
    }
    // The set's next edit is saved without a word: the set knows what is stored.
    void ExpectTheNextSaveGoesThrough(MessageBoxRecorder& messages) {
        messages.Clear();
        m_set->Calendar(1).GetDay(1).Shifts().RemoveAll();
        m_set->SetCalendarShift(1, DataCalendar::WeekDay(2), At(9), At(12));
        m_set->SaveCalendars();
        EXPECT_EQ(messages.Texts(), Strings{});
        EXPECT_EQ(m_set->GetLastSaveOutcome().state, SaveState::saved);
        EXPECT_EQ(m_database->Rows("SELECT FromTime1 FROM CalendarWorkingTimeSummary")[0][0],
                  "1899-12-30 09:00:00");
    }

    std::unique_ptr<TestDatabase> m_database;
    CDaoDatabase m_db;
    std::unique_ptr<CFacilityCalendar> m_set;
    std::unique_ptr<FrozenCommit> m_freezer;
};

// Resumed while the save waits, on a fresh connection, for the old transaction to end: it was
// committed, and the save says nothing of a loss.
TEST_F(UnconfirmedCommit, ACommitCarriedOutAfterItsAnswerWasGivenUpCountsAsSaved) {
    FreezeAtCommitFor(3.3);
    MessageBoxRecorder messages;
    const auto start = Clock::now();
    m_set->SaveCalendars();
    EXPECT_GE(std::chrono::duration<double>(Clock::now() - start).count(), 2.1);
    EXPECT_EQ(messages.Texts(), Strings{});
    EXPECT_EQ(m_set->GetLastSaveOutcome().state, SaveState::saved);
    EXPECT_EQ(StoredMondays(), 1);
    EXPECT_TRUE(m_db.IsConnected());
    ExpectTheNextSaveGoesThrough(messages);
}

// Still frozen when the save gives up waiting: it cannot tell, and says so. Asked again once the
// server runs, it finds the save committed.
TEST_F(UnconfirmedCommit, ACommitThatCannotBeToldIsReportedAsMaybeStoredAndSettledLater) {
    FreezeAtCommitFor(5.5);
    MessageBoxRecorder messages;
    m_set->SaveCalendars();
    EXPECT_EQ(messages.Texts(),
              Strings{"The server did not confirm the save; it may have been stored."});
    const SaveOutcome unknown = m_set->GetLastSaveOutcome();
    EXPECT_EQ(unknown.state, SaveState::unknown);
    EXPECT_EQ(unknown.cause, DaoErrorKind::commitUnconfirmed);
    EXPECT_FALSE(unknown.CanRetry());
    m_freezer->WaitUntilResumed();
    EXPECT_EQ(m_set->ConfirmLastSave().state, SaveState::saved);
    EXPECT_EQ(StoredMondays(), 1);
    ExpectTheNextSaveGoesThrough(messages);
}

// The connection is ended as COMMIT goes out: the save finds nothing of it stored, and says so.
TEST_F(UnconfirmedCommit, ACommitThatNeverReachedTheServerIsReportedAsNotSaved) {
    auto watcher = m_database->Connect();
    m_db.SetStatementHook([&](const std::string& sql) {
        if (sql != "COMMIT") {
            return;
        }
        dao::Run(*watcher, "SELECT pg_terminate_backend(CAST($1 AS integer))",
                 {dao::Value::Integer(m_freezer->Backend())});
        for (int i = 0; i < 500; ++i) {  // until the server has let it go
            if (dao::Run(*watcher, "SELECT 1 FROM pg_stat_activity WHERE pid = CAST($1 AS integer)",
                         {dao::Value::Integer(m_freezer->Backend())})
                    .rows.empty()) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    MessageBoxRecorder messages;
    m_set->SaveCalendars();
    m_db.SetStatementHook(nullptr);
    m_freezer->Forget();
    EXPECT_EQ(m_set->GetLastSaveOutcome().state, SaveState::notSaved);
    ASSERT_FALSE(messages.Texts().empty());
    EXPECT_EQ(messages.Texts().back().rfind("The calendars were not saved", 0), 0u)
        << messages.Texts().back();
    EXPECT_EQ(StoredMondays(), 0);
    EXPECT_TRUE(m_set->GetLastSaveOutcome().CanRetry());
    // Retry: the lost connection is made again and the same set saved.
    messages.Clear();
    m_set->SaveCalendars();
    EXPECT_EQ(messages.Texts(), Strings{});
    EXPECT_EQ(m_set->GetLastSaveOutcome().state, SaveState::saved);
    EXPECT_EQ(StoredMondays(), 1);
}

}  // namespace

}  // namespace workcal

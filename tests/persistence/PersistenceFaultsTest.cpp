// Faults during load and save: failing steps, lost connections, locks, read-only files and
// damaged tables. Each ends with a clear message or exception, nothing half written, and the
// set in memory intact.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <new>
#include <thread>

#include "support/CalendarTablesFixture.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;

class PersistenceFaults : public CalendarTables {
protected:
    // Calendars 1 and 2, each with Monday 08:00-12:00 and two exception ranges.
    void FillSet(CCalendar& set) {
        for (int id : {1, 2}) {
            set.AddNewCalendar(id, id == 1 ? L"One" : L"Two", false);
            set.SetCalendarShift(id, DataCalendar::WeekDay(2), At(8), At(12));
            set.SetCalendarShift(id, DataCalendar::WeekDay(3), At(8), At(12));
            set.SetCalendarException(id, COleDateTime(2026, 12, 24, 0, 0, 0),
                                     COleDateTime(2026, 12, 24, 0, 0, 0), At(0), At(0));
            set.SetCalendarException(id, COleDateTime(2026, 12, 31, 0, 0, 0),
                                     COleDateTime(2026, 12, 31, 0, 0, 0), At(8), At(12));
        }
    }
    // Makes the first statement that starts with `prefix` fail with `text`, in each attempt.
    void FailFirst(const std::string& prefix, const std::string& text = "injected failure") {
        Db().SetStatementHook(RecurringFault(prefix, 1, text));
    }
    // The rows per calendar: {calendar rows, weekday rows, exception rows} of calendar `id`.
    std::vector<int> CountsOf(int id) {
        const std::string where = " WHERE CalendarID = " + std::to_string(id);
        return {std::stoi(Database().Rows("SELECT count(*) FROM CalendarSummary" + where)[0][0]),
                std::stoi(Database().Rows("SELECT count(*) FROM CalendarWorkingTimeSummary" +
                                          where)[0][0]),
                std::stoi(Database().Rows("SELECT count(*) FROM CalendarExceptionSummary" +
                                          where)[0][0])};
    }
};

struct GuardedStep {
    const char* failing;   // the statement that fails
    std::vector<int> one;  // rows of calendar 1 afterwards
    std::vector<int> two;  // rows of calendar 2 afterwards
    Strings messages;
};

const char kOneExceptionsKept[] =
    "The exceptions of calendar \"One\" were not saved; its stored exceptions are kept.";

TEST_P(PersistenceFaults, AFailedWriteIsReportedAndTheSaveGoesOnAsTheStepAllows) {
    const GuardedStep cases[] = {
        // The calendar row: saving stops.
        {"INSERT INTO CalendarSummary", {0, 0, 0}, {0, 0, 0}, {"injected failure"}},
        // A weekday row: the other weekdays are skipped, the exceptions saved.
        {"INSERT INTO CalendarWorkingTimeSummary", {1, 0, 2}, {1, 2, 2}, {"injected failure"}},
        // A range: the calendar keeps its stored ranges (none), the next calendar is saved.
        {"INSERT INTO CalendarExceptionSummary",
         {1, 2, 0},
         {1, 2, 2},
         {"injected failure", kOneExceptionsKept}},
    };
    for (const GuardedStep& step : cases) {
        SCOPED_TRACE(step.failing);
        for (const char* table :
             {"CalendarSummary", "CalendarWorkingTimeSummary", "CalendarExceptionSummary"}) {
            Database().Exec(std::string("DELETE FROM ") + table);
        }
        m_messages.Clear();
        CFacilityCalendar set(&Db());
        FillSet(set);
        FailFirst(step.failing);
        set.SaveCalendars();
        Db().SetStatementHook(nullptr);
        EXPECT_EQ(m_messages.Texts(), step.messages);
        EXPECT_EQ(CountsOf(1), step.one);
        EXPECT_EQ(CountsOf(2), step.two);
        EXPECT_EQ(ShiftsOf(set, 1, 2), (Strings{"08:00-12:00"}));  // memory untouched
        EXPECT_EQ(Db().GetTransactionDepth(), 0);
    }
}

// A calendar's exception ranges are replaced all or none: a range that cannot be deleted or
// written leaves every stored range of that calendar, and the next calendar is still saved.
TEST_P(PersistenceFaults, ACalendarsExceptionRangesAreReplacedAllOrNone) {
    struct Case {
        const char* failing;
        int nth;  // which statement of that kind fails
    };
    for (const Case& c : {Case{"DELETE FROM CalendarExceptionSummary", 2},
                          Case{"INSERT INTO CalendarExceptionSummary", 2}}) {
        SCOPED_TRACE(c.failing);
        for (const char* table :
             {"CalendarSummary", "CalendarWorkingTimeSummary", "CalendarExceptionSummary"}) {
            Database().Exec(std::string("DELETE FROM ") + table);
        }
        m_messages.Clear();
        AddCalendar(1, "One");
        AddCalendar(2, "Two");
        for (int id : {1, 2}) {
            AddException(id, "2026-01-01", "2026-01-01", false, {});
            AddException(id, "2026-02-01", "2026-02-01", false, {});
        }
        const TableRows before = ExceptionRows();
        CFacilityCalendar set(&Db());
        set.LoadCalendars();
        for (int id : {1, 2}) {
            set.SetCalendarException(id, COleDateTime(2026, 5, 1, 0, 0, 0),
                                     COleDateTime(2026, 5, 1, 0, 0, 0), At(0), At(0));
        }
        Db().SetStatementHook(RecurringFault(c.failing, c.nth));
        set.SaveCalendars();
        Db().SetStatementHook(nullptr);
        EXPECT_EQ(m_messages.Texts(), (Strings{"injected failure", kOneExceptionsKept}));
        const TableRows after = ExceptionRows();
        ASSERT_EQ(after.size(), 5u);
        EXPECT_EQ(TableRows(after.begin(), after.begin() + 2),
                  TableRows(before.begin(), before.begin() + 2));  // calendar 1 as stored
        EXPECT_EQ(CountsOf(2), (std::vector<int>{1, 0, 3}));
        EXPECT_EQ(Db().GetTransactionDepth(), 0);
    }
}

// An error that no step handles (here memory running out while calendar 2's rows are written)
// reaches the caller and undoes what calendar 1's steps wrote before it.
TEST_P(PersistenceFaults, AnErrorThatPropagatesUndoesTheWholeSave) {
    AddCalendar(1, "One");
    AddWeekday(1, 2, true, {"06:00-07:00"});
    const auto before = AllRows();
    CFacilityCalendar set(&Db());
    FillSet(set);
    Db().SetStatementHook([&](const std::string& sql) {
        if (sql.rfind("INSERT INTO CalendarSummary", 0) == 0) {  // calendar 2's row
            throw std::bad_alloc();
        }
    });
    EXPECT_THROW(set.SaveCalendars(), std::bad_alloc);
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(AllRows(), before);  // calendar 1's weekly rows were rolled back too
    EXPECT_EQ(Db().GetTransactionDepth(), 0);
    auto other = Database().Connect();
    EXPECT_EQ(DaoErrorOf([&] {
                  other->BeginTrans();
                  other->CommitTrans();
              }),
              "");  // no lock left
}

TEST_P(PersistenceFaults, ACommitTheEngineDoesNotConfirmLeavesTheTablesAsTheyWere) {
    CFacilityCalendar set(&Db());
    FillSet(set);
    FailFirst("COMMIT", "commit refused");
    set.SaveCalendars();
    Db().SetStatementHook(nullptr);
    EXPECT_EQ(m_messages.Texts(), (Strings{"commit refused", "The calendars were not saved."}));
    EXPECT_EQ(Database().Count("CalendarSummary"), 0);
    EXPECT_EQ(Db().GetTransactionDepth(), 0);
}

TEST_P(PersistenceFaults, MissingTablesAreReportedNotFatal) {
    Database().Exec("DROP TABLE CalendarWorkingTimeSummary");
    AddCalendar(1, "One");
    CFacilityCalendar set(&Db());
    set.LoadCalendars();
    ASSERT_EQ(m_messages.Count(), 1u);
    EXPECT_EQ(set.GetNumCalendars(), 0);
    m_messages.Clear();
    FillSet(set);
    set.SaveCalendars();
    EXPECT_FALSE(m_messages.Texts().empty());
    EXPECT_EQ(Db().GetTransactionDepth(), 0);
}

WORKCAL_BOTH_ENGINES(PersistenceFaults);

// Another program holds the write lock: after the busy timeout, the engine's text.
TEST(SqliteFaults, AFileLockedByAnotherWriterIsReported) {
    TestDatabase database(TestEngine::Sqlite);
    ASSERT_TRUE(CreateCalendarTables(database.Db()));
    database.Exec("INSERT INTO CalendarSummary VALUES (1, 'One')");
    CFacilityCalendar set(&database.Db());
    set.LoadCalendars();
    set.SetCalendarShift(1, DataCalendar::WeekDay(2), At(8), At(12));
    database.Db().SetBusyTimeout(100);
    auto other = database.Connect();
    other->Execute(L"BEGIN EXCLUSIVE");

    MessageBoxRecorder messages;
    set.SaveCalendars();
    // The engine's reason, and that nothing was saved.
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_NE(messages.Texts()[0].find("locked"), std::string::npos) << messages.Texts()[0];
    EXPECT_EQ(messages.Texts()[1], "The calendars were not saved.");
    set.LoadCalendars();  // reading is blocked as well
    ASSERT_EQ(messages.Count(), 3u);
    EXPECT_NE(messages.Texts()[2].find("locked"), std::string::npos) << messages.Texts()[2];
    EXPECT_EQ(ShiftsOf(set, 1, 2), (Strings{"08:00-12:00"}));

    other->Execute(L"ROLLBACK");
    set.SaveCalendars();  // and once the lock is gone, it saves
    EXPECT_EQ(messages.Count(), 3u);
    EXPECT_EQ(database.Count("CalendarWorkingTimeSummary"), 1);
}

const char kReadOnly[] = "The calendars were not saved: the database is read-only.";

// A file the user may read but not write: loading works, saving says why it cannot, once for
// the whole save (not once per calendar and step).
TEST(SqliteFaults, AReadOnlyFileLoadsButDoesNotSave) {
    TempDir dir;
    const std::string path = dir.File("project.db");
    {
        CDaoDatabase db;
        db.Create(CStringFromUtf8(path));
        ASSERT_TRUE(CreateCalendarTables(db));
        db.Execute(L"INSERT INTO CalendarSummary VALUES (1, 'One'), (2, 'Two'), (3, 'Three')");
    }
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(path.c_str(), 0444);
    // Root ignores file modes: the check runs in a child that becomes `nobody`.
    const bool root = ::geteuid() == 0;
    const pid_t child = root ? ::fork() : 0;
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            ::_exit(90);
        }
        {
            MessageBoxRecorder messages;
            CDaoDatabase db;
            db.Open(CStringFromUtf8(path));
            CFacilityCalendar set(&db);
            set.LoadCalendars();
            failures += set.GetNumCalendars() == 3 ? 0 : 1;
            for (int id = 1; id <= 3; ++id) {
                set.SetCalendarShift(id, DataCalendar::WeekDay(2), At(8), At(12));
                set.SetCalendarException(id, COleDateTime(2026, 12, 24, 0, 0, 0),
                                         COleDateTime(2026, 12, 24, 0, 0, 0), At(0), At(0));
            }
            set.SaveCalendars();
            failures += messages.Count() == 1 ? 0 : 2;
            failures += messages.Count() == 1 && messages.Texts()[0] == kReadOnly ? 0 : 4;
            failures += db.GetTransactionDepth() == 0 ? 0 : 8;
            failures += set.GetLastSaveOutcome().state == SaveState::notSaved &&
                                set.GetLastSaveOutcome().cause == DaoErrorKind::readOnly
                            ? 0
                            : 16;
            if (!root) {
                EXPECT_EQ(failures, 0) << (messages.Count() ? messages.Texts()[0] : "no message");
                return;
            }
        }
        ::_exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 load, 2 not one message, 4 wrong text, 8 transaction "
                                         "left, 16 wrong outcome, 90 could not become nobody";
}

// A session the server keeps read-only (a standby, or default_transaction_read_only): one
// sentence for the whole save, the tables as they were.
TEST(PostgresFaults, AReadOnlySessionSavesNothingAndSaysSoOnce) {
    ASSERT_NE(PostgresTestUri(), nullptr) << "run the tests through ctest";
    TestDatabase database(TestEngine::Postgres);
    ASSERT_TRUE(CreateCalendarTables(database.Db()));
    database.Exec("INSERT INTO CalendarSummary VALUES (1, 'One'), (2, 'Two'), (3, 'Three')");
    CDaoDatabase& db = database.Db();
    db.Execute(L"SET default_transaction_read_only = on");
    CFacilityCalendar set(&db);
    set.LoadCalendars();
    for (int id = 1; id <= 3; ++id) {
        set.SetCalendarShift(id, DataCalendar::WeekDay(2), At(8), At(12));
    }
    MessageBoxRecorder messages;
    set.SaveCalendars();
    EXPECT_EQ(messages.Texts(), (Strings{kReadOnly}));
    EXPECT_EQ(set.GetLastSaveOutcome().state, SaveState::notSaved);
    EXPECT_EQ(Utf8FromCString(set.GetLastSaveOutcome().reason), "the database is read-only");
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    db.Execute(L"SET default_transaction_read_only = off");
    EXPECT_EQ(database.Count("CalendarWorkingTimeSummary"), 0);
}

// A connection serves any number of saves: the statements of one save, its savepoints included,
// are prepared once, not again for each calendar or each save.
TEST(PostgresFaults, RepeatedSavesPrepareNoFurtherStatements) {
    ASSERT_NE(PostgresTestUri(), nullptr) << "run the tests through ctest";
    TestDatabase database(TestEngine::Postgres);
    ASSERT_TRUE(CreateCalendarTables(database.Db()));
    CFacilityCalendar set(&database.Db());
    for (int id = 1; id <= 3; ++id) {
        set.AddNewCalendar(id, L"Calendar", false);
        set.SetCalendarException(id, COleDateTime(2026, 12, 24, 0, 0, 0),
                                 COleDateTime(2026, 12, 24, 0, 0, 0), At(0), At(0));
    }
    auto prepared = [&] { return database.Rows("SELECT count(*) FROM pg_prepared_statements"); };
    set.SaveCalendars();  // adds the rows
    set.SaveCalendars();  // and replaces them: every kind of statement has run
    const auto twice = prepared();
    for (int i = 0; i < 3; ++i) {
        set.SaveCalendars();
    }
    EXPECT_EQ(prepared(), twice);
}

// A trigger refuses every exception row, so the writes sent together fail at calendar 1's, and
// the server skips the rest of them, the preparation of calendar 3's CalendarSummary row among
// them. The step-by-step retry must prepare that statement anew: calendar 3 is saved, and the
// only messages are the trigger's and calendar 1's kept exceptions.
TEST(PostgresFaults, AStatementThatTheFailedWritesLeftUnpreparedIsPreparedAgain) {
    ASSERT_NE(PostgresTestUri(), nullptr) << "run the tests through ctest";
    TestDatabase database(TestEngine::Postgres);
    ASSERT_TRUE(CreateCalendarTables(database.Db()));
    database.Exec("INSERT INTO CalendarSummary VALUES (1, 'One'), (2, 'Two')");
    database.Exec(
        "CREATE FUNCTION refuse_exceptions() RETURNS trigger LANGUAGE plpgsql AS "
        "$$BEGIN RAISE EXCEPTION 'exceptions are refused'; END$$");
    database.Exec(
        "CREATE TRIGGER refused BEFORE INSERT ON CalendarExceptionSummary FOR EACH ROW "
        "EXECUTE FUNCTION refuse_exceptions()");
    CFacilityCalendar set(&database.Db());
    set.LoadCalendars();
    set.SetCalendarException(1, COleDateTime(2026, 12, 24, 0, 0, 0),
                             COleDateTime(2026, 12, 24, 0, 0, 0), At(0), At(0));
    set.AddNewCalendar(3, L"Three", false);
    MessageBoxRecorder messages;
    set.SaveCalendars();
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_NE(messages.Texts()[0].find("exceptions are refused"), std::string::npos)
        << messages.Texts()[0];
    EXPECT_EQ(messages.Texts()[1], kOneExceptionsKept);
    EXPECT_EQ(database.Count("CalendarSummary"), 3);
    EXPECT_EQ(set.GetLastSaveOutcome().state, SaveState::partlySaved);
    EXPECT_EQ(set.GetLastSaveOutcome().incomplete, std::vector<int>{1});
}

// A lock that blocks the save's writes (another program holds the table without taking the
// writers' lock) ends the save at its first timeout: it is not waited for again step by step.
TEST(PostgresFaults, ALockTimeoutDuringTheWritesEndsTheSaveAtOnce) {
    ASSERT_NE(PostgresTestUri(), nullptr) << "run the tests through ctest";
    TestDatabase database(TestEngine::Postgres);
    ASSERT_TRUE(CreateCalendarTables(database.Db()));
    database.Exec("INSERT INTO CalendarSummary VALUES (1, 'One')");
    CFacilityCalendar set(&database.Db());
    set.LoadCalendars();
    set.SetCalendarShift(1, DataCalendar::WeekDay(2), At(8), At(12));
    database.Db().SetBusyTimeout(300);
    auto other = database.Connect();
    other->Execute(L"BEGIN");
    other->Execute(L"LOCK TABLE CalendarWorkingTimeSummary IN EXCLUSIVE MODE");  // reads go on
    int attempts = 0;
    database.Db().SetStatementHook(
        [&](const std::string& sql) { attempts += sql.rfind("BEGIN", 0) == 0 ? 1 : 0; });
    MessageBoxRecorder messages;
    set.SaveCalendars();
    database.Db().SetStatementHook(nullptr);
    EXPECT_EQ(attempts, 1);
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("The calendars were not saved: database is locked", 0), 0u)
        << messages.Texts()[0];
    EXPECT_EQ(set.GetLastSaveOutcome().state, SaveState::notSaved);
    EXPECT_EQ(set.GetLastSaveOutcome().cause, DaoErrorKind::locked);
    other->Execute(L"ROLLBACK");
    database.Db().SetBusyTimeout(CDaoDatabase::kDefaultBusyTimeoutMs);
    EXPECT_EQ(database.Count("CalendarWorkingTimeSummary"), 0);
    EXPECT_EQ(database.Db().GetTransactionDepth(), 0);
}

// The server ends the connection in the middle of a save (an administrator, a restart): the
// save stops at once and leaves the tables as they were.
TEST(PostgresFaults, AConnectionEndedDuringASaveLosesNothing) {
    ASSERT_NE(PostgresTestUri(), nullptr) << "run the tests through ctest";
    TestDatabase database(TestEngine::Postgres);
    ASSERT_TRUE(CreateCalendarTables(database.Db()));
    database.Exec("INSERT INTO CalendarSummary VALUES (1, 'One')");
    database.Exec(
        "INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, Working) "
        "VALUES (1, '2026-01-01', '2026-01-01', false)");
    CFacilityCalendar set(&database.Db());
    set.LoadCalendars();
    set.SetCalendarShift(1, DataCalendar::WeekDay(2), At(8), At(12));
    set.SetCalendarException(1, COleDateTime(2026, 5, 1, 0, 0, 0),
                             COleDateTime(2026, 5, 1, 0, 0, 0), At(0), At(0));
    const std::string pid = database.BackendPid();
    auto watcher = database.Connect();
    database.Db().SetStatementHook([&](const std::string& sql) {
        if (sql.rfind("INSERT INTO CalendarExceptionSummary", 0) == 0) {
            database.TerminateMainConnection(pid);
            for (int i = 0; i < 500; ++i) {  // until the server has let it go
                if (dao::Run(*watcher,
                             "SELECT 1 FROM pg_stat_activity WHERE pid = CAST($1 AS integer)",
                             {dao::Value::Text(pid)})
                        .rows.empty()) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
    });
    MessageBoxRecorder messages;
    set.SaveCalendars();
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_NE(messages.Texts()[0].find("terminat"), std::string::npos) << messages.Texts()[0];
    EXPECT_EQ(messages.Texts()[1],
              "The calendars were not saved: the database ended the transaction.");
    EXPECT_EQ(database.Db().GetTransactionDepth(), 0);
    EXPECT_EQ(ShiftsOf(set, 1, 2), (Strings{"08:00-12:00"}));
    // The rows as they were before the save: the old exception deleted in it came back.
    auto check = database.Connect();
    EXPECT_EQ(dao::Run(*check, "SELECT count(*) FROM CalendarWorkingTimeSummary").rows[0][0].text,
              "0");
    EXPECT_EQ(dao::Run(*check, "SELECT CAST(FromDate AS text) FROM CalendarExceptionSummary")
                  .rows[0][0]
                  .text,
              "2026-01-01 00:00:00");
    // Retry: the save connects again and stores the same set.
    EXPECT_EQ(set.GetLastSaveOutcome().state, SaveState::notSaved);
    EXPECT_TRUE(set.GetLastSaveOutcome().CanRetry());
    database.Db().SetStatementHook(nullptr);
    messages.Clear();
    set.SaveCalendars();
    EXPECT_EQ(messages.Texts(), Strings{});
    EXPECT_EQ(set.GetLastSaveOutcome().state, SaveState::saved);
    EXPECT_EQ(dao::Run(*check, "SELECT count(*) FROM CalendarWorkingTimeSummary").rows[0][0].text,
              "1");
}

// The server stops answering (its process is stopped) while the save's writes are on their way:
// the save gives up after the answer limit (busy timeout plus connection timeout), says so,
// and the tables are as they were.
TEST(PostgresFaults, AServerThatStopsAnsweringWhileTheWritesAreSentIsGivenUp) {
    ASSERT_NE(PostgresTestUri(), nullptr) << "run the tests through ctest";
    TestDatabase database(TestEngine::Postgres);
    ASSERT_TRUE(CreateCalendarTables(database.Db()));
    database.Exec("INSERT INTO CalendarSummary VALUES (1, 'One')");
    CDaoDatabase db;
    db.SetBusyTimeout(200);
    db.Open(database.Name() + L"&connect_timeout=2");
    CFacilityCalendar set(&db);
    set.LoadCalendars();
    for (int id : {1, 2, 3}) {
        set.AddNewCalendar(id, L"Calendar", false);
        set.SetCalendarShift(id, DataCalendar::WeekDay(2), At(8), At(12));
    }
    const pid_t backend = std::stoi(dao::Run(db, "SELECT pg_backend_pid()").rows.at(0).at(0).text);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{backend};
    db.SetStatementHook([&](const std::string& sql) {
        if (sql.rfind("INSERT INTO CalendarWorkingTimeSummary", 0) == 0) {
            ::kill(backend, SIGSTOP);
        }
    });
    MessageBoxRecorder messages;
    const auto start = std::chrono::steady_clock::now();
    set.SaveCalendars();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_NE(messages.Texts()[0].find("did not answer within 2.2 s"), std::string::npos)
        << messages.Texts()[0];
    EXPECT_EQ(messages.Texts()[1],
              "The calendars were not saved: the database ended the transaction.");
    EXPECT_GE(waited, 2.1);
    EXPECT_LT(waited, 6.0);
    EXPECT_EQ(db.GetTransactionDepth(), 0);
    ::kill(backend, SIGCONT);
    EXPECT_EQ(database.Count("CalendarSummary"), 1);
    EXPECT_EQ(database.Count("CalendarWorkingTimeSummary"), 0);
}

// A big save on a server that answers slowly but steadily: each row costs the server about a
// millisecond (a trigger that sleeps), so the thousands of rows written together take longer
// than the answer limit of 2.2 s, while answers keep coming. With five shifts a row the rows make
// more than the connection holds on its way, so that sending them takes that long too; free
// dates are sent at once, and then only the answers show that the server is at work.
class SlowServerSave : public testing::Test {
protected:
    static constexpr int kDays = 3600;  // exception dates, one stored range each

    void SetUp() override {
        if (PostgresTestUri() == nullptr) {
            GTEST_SKIP() << "WORKCAL_TEST_PG_URI is not set: run the tests through ctest";
        }
        m_database = std::make_unique<TestDatabase>(TestEngine::Postgres);
        ASSERT_TRUE(CreateCalendarTables(m_database->Db()));
        m_database->Exec(
            "CREATE FUNCTION slow_row() RETURNS trigger LANGUAGE plpgsql AS "
            "$$ BEGIN PERFORM pg_sleep(0.0002); RETURN NEW; END $$");
        m_database->Exec(
            "CREATE TRIGGER slow BEFORE INSERT ON CalendarExceptionSummary FOR EACH ROW "
            "EXECUTE FUNCTION slow_row()");
        m_db.SetBusyTimeout(200);
        m_db.Open(m_database->Name() + L"&connect_timeout=2");  // an answer limit of 2.2 s
        m_set = std::make_unique<CFacilityCalendar>(&m_db);
        Fill(kDays, 5);
    }
    // Calendar 1 with `days` exception dates, a free date between them, of `shifts` shifts.
    void Fill(int days, int shifts) {
        m_set->AddNewCalendar(1, L"Every other day", false);
        for (int d = 0; d < days; ++d) {
            const COleDateTime date(46023.0 + 2 * d);  // from 2026-01-01
            m_set->SetCalendarException(1, date, date, At(0), At(0));
            for (int s = 0; s < shifts; ++s) {
                m_set->SetCalendarException(1, date, date, At(1 + 2 * s), At(2 + 2 * s));
            }
        }
    }
    std::unique_ptr<TestDatabase> m_database;
    CDaoDatabase m_db;
    std::unique_ptr<CFacilityCalendar> m_set;
};

TEST_F(SlowServerSave, ASaveWhoseAnswersKeepComingIsWaitedFor) {
    struct Case {
        int days;
        int shifts;
    };
    for (const Case c : {Case{kDays, 5}, Case{2500, 0}}) {
        SCOPED_TRACE(std::to_string(c.days) + " dates of " + std::to_string(c.shifts) + " shifts");
        m_database->Exec("DELETE FROM CalendarSummary");
        m_database->Exec("DELETE FROM CalendarExceptionSummary");
        m_set = std::make_unique<CFacilityCalendar>(&m_db);
        Fill(c.days, c.shifts);
        MessageBoxRecorder messages;
        const auto start = std::chrono::steady_clock::now();
        m_set->SaveCalendars();
        const double waited =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(messages.Texts(), Strings{});
        EXPECT_EQ(m_set->GetLastSaveOutcome().state, SaveState::saved);
        EXPECT_GT(waited, 2.2) << "the server was not slow enough to need the wait";
        EXPECT_EQ(m_database->Count("CalendarExceptionSummary"), c.days);
    }
}

// The same save, and the server falls silent (its process stopped) after a second, while its
// answers were coming: the save gives up once the server has been silent for the answer limit.
TEST_F(SlowServerSave, AServerThatFallsSilentDuringABigSaveIsGivenUp) {
    const pid_t backend =
        std::stoi(dao::Run(m_db, "SELECT pg_backend_pid()").rows.at(0).at(0).text);
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{backend};
    std::thread freezer;
    m_db.SetStatementHook([&](const std::string& sql) {
        if (!freezer.joinable() && sql.rfind("INSERT INTO CalendarExceptionSummary", 0) == 0) {
            freezer = std::thread([backend] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1200));
                ::kill(backend, SIGSTOP);
            });
        }
    });
    MessageBoxRecorder messages;
    const auto start = std::chrono::steady_clock::now();
    m_set->SaveCalendars();
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    freezer.join();
    ::kill(backend, SIGCONT);
    ASSERT_EQ(messages.Count(), 2u);
    EXPECT_NE(messages.Texts()[0].find("did not answer within 2.2 s"), std::string::npos)
        << messages.Texts()[0];
    EXPECT_EQ(messages.Texts()[1],
              "The calendars were not saved: the database ended the transaction.");
    // The server took and answered writes for a second before it fell silent (its signs of life
    // come a statement apart); given up at once, it would have been 2.2 s from the start.
    EXPECT_GE(waited, 2.6);
    EXPECT_LT(waited, 1.2 + 2.2 + 2.0);
    EXPECT_EQ(m_set->GetLastSaveOutcome().state, SaveState::notSaved);
    EXPECT_EQ(m_database->Count("CalendarSummary"), 0);
    EXPECT_EQ(m_database->Count("CalendarExceptionSummary"), 0);
}

}  // namespace

}  // namespace workcal

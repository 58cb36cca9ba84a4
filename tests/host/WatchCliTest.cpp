// workcal watch, the real program: a line per committed change (text and JSON), an interrupt
// ends it with 0, a database without notices is refused, and on a PostgreSQL server of its own
// that restarts it reconnects, says so, and reports what changed meanwhile.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "persistence/CalendarRevisions.h"
#include "support/TestDatabase.h"
#include "support/WorkcalRun.h"

namespace workcal {

namespace {

using Clock = std::chrono::steady_clock;

// `workcal watch DB ARGS...` running in the background, its output in files of `dir`.
class Watcher {
public:
    Watcher(const std::string& db, const std::vector<std::string>& args, const std::string& dir)
        : m_out(dir + "/watch.out"), m_err(dir + "/watch.err") {
        // An earlier watcher's words are not this one's.
        ::unlink(m_out.c_str());
        ::unlink(m_err.c_str());
        m_pid = ::fork();
        if (m_pid == 0) {
            const int o = ::open(m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
            ::dup2(e, 2);
            std::vector<char*> argv{const_cast<char*>(WORKCAL_CLI_PATH), const_cast<char*>("watch"),
                                    const_cast<char*>(db.c_str())};
            for (const std::string& a : args) {
                argv.push_back(const_cast<char*>(a.c_str()));
            }
            argv.push_back(nullptr);
            ::execv(WORKCAL_CLI_PATH, argv.data());
            ::_exit(127);
        }
    }
    ~Watcher() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    std::string Out() const { return FileText(m_out); }
    std::string Err() const { return FileText(m_err); }
    // Waits at most `ms` until `part` is in what it wrote to `stream` (from byte `from` on).
    bool Says(const std::string& part, int ms = 2000, bool err = false, size_t from = 0) const {
        const Clock::time_point start = Clock::now();
        while (Clock::now() - start < std::chrono::milliseconds(ms)) {
            if ((err ? Err() : Out()).find(part, from) != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    bool Ready() const { return Says("workcal watch: watching", 5000, true); }
    // Sends `signal` and returns the exit code (-1 when it did not end within 2 s).
    int End(int signal) {
        ::kill(m_pid, signal);
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    std::string m_out;
    std::string m_err;
    pid_t m_pid = -1;
};

class WatchCli : public testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        if (GetParam() == TestEngine::Postgres) {
            if (PostgresTestUri() == nullptr) {
                GTEST_SKIP() << "WORKCAL_TEST_PG_URI is not set: run the tests through ctest";
            }
            m_database = std::make_unique<TestDatabase>(GetParam());
            m_db = m_database->Path();
        } else {
            m_db = m_dir.File("project.db");
        }
        ASSERT_EQ(Run({"init", m_db, "--sample"}).code, 0);
    }
    WorkcalOutcome Run(const std::vector<std::string>& args) {
        return RunWorkcal(args, m_dir.Path());
    }
    // Makes project `db` (its PostgreSQL schema `pg`, null for a SQLite file) one made before
    // the zone table and the change notices: takes out the zone table and/or the revision table
    // with every trigger that keeps it.
    static void TakeOut(const std::string& db, TestDatabase* pg, bool zoneTable, bool notices) {
        std::vector<CString> statements;
        if (zoneTable) {
            statements.push_back(L"DROP TABLE CalendarTimeZone");
        }
        if (notices && pg != nullptr) {
            statements.push_back(L"DROP TABLE CalendarRevision CASCADE");
            statements.push_back(L"DROP FUNCTION workcal_calendar_rows_changed() CASCADE");
        } else if (notices) {
            for (const WatchedCalendarTable& table : WatchedCalendarTables()) {
                for (const char* kind : {"insert", "delete", "update", "update_old"}) {
                    statements.push_back(L"DROP TRIGGER IF EXISTS workcal_revision_" + table.name +
                                         L"_" + CStringFromUtf8(kind));
                }
            }
            statements.push_back(L"DROP TABLE CalendarRevision");
        }
        Execute(db, pg, statements);
    }
    // Runs `statements` on a connection of its own to project `db` (`pg` as for TakeOut).
    static void Execute(const std::string& db, TestDatabase* pg,
                        const std::vector<CString>& statements) {
        std::unique_ptr<CDaoDatabase> own;
        CDaoDatabase* raw = pg != nullptr ? &pg->Db() : nullptr;
        if (raw == nullptr) {
            own = std::make_unique<CDaoDatabase>();
            own->Open(CStringFromUtf8(db));
            raw = own.get();
        }
        for (const CString& statement : statements) {
            raw->Execute(statement);
        }
    }

    TempDir m_dir;
    std::unique_ptr<TestDatabase> m_database;
    std::string m_db;
};

TEST_P(WatchCli, WritesALinePerCommittedChangeWithinASecondAndAnInterruptEndsItWithZero) {
    for (const auto& [signal, format] : {std::pair{SIGINT, "text"}, {SIGTERM, "json"}}) {
        SCOPED_TRACE(format);
        Watcher watcher(m_db, {"--format", format}, m_dir.Path());
        ASSERT_TRUE(watcher.Ready()) << watcher.Err();
        const bool text = format == std::string("text");
        const std::string suffix = text ? "" : " J";
        // Each change, once committed, is written within a second (each awaited before the next,
        // so that none is folded into the next one's line).
        const auto within = [&](const std::vector<std::string>& args, const std::string& line) {
            const size_t before = watcher.Out().size();
            ASSERT_EQ(Run(args).code, 0);
            const Clock::time_point committed = Clock::now();
            EXPECT_TRUE(watcher.Says(line, 1000, false, before)) << line << " in\n"
                                                                 << watcher.Out();
            EXPECT_LT(Clock::now() - committed, std::chrono::milliseconds(1000));
        };
        within({"new", m_db, "Late" + suffix},
               text ? "\"Late\" revision " : "\"name\": \"Late J\", \"change\": \"added\"");
        within({"week", m_db, "Late" + suffix, "--day", "mon=06:00-14:00"},
               text ? "changed " : "\"name\": \"Late J\", \"change\": \"changed\"");
        within({"zone", m_db, "Late" + suffix, "Europe/Berlin"},
               text ? "changed " : "\"name\": \"Late J\", \"change\": \"changed\"");
        within({"rename", m_db, "Late" + suffix, "Early" + suffix},
               text ? "\"Early\" (was \"Late\") revision "
                    : "\"name\": \"Early J\", \"change\": \"renamed\", \"previous_name\": "
                      "\"Late J\"");
        within({"delete", m_db, "Early" + suffix},
               text ? "deleted " : "\"name\": \"Early J\", \"change\": \"deleted\"");
        const std::string out = watcher.Out();
        if (text) {
            EXPECT_LT(out.find("added "), out.find("renamed "));
            EXPECT_LT(out.find("renamed "), out.find("deleted "));
        }
        EXPECT_EQ(watcher.End(signal), 0);
    }
}

TEST_P(WatchCli, ADatabaseWithoutChangeNoticesIsRefusedAndInitAddMissingAddsThem) {
    // A project made before the notices: the revision table and its triggers gone.
    TakeOut(m_db, m_database.get(), false, true);
    WorkcalOutcome watched = Run({"watch", m_db});
    EXPECT_EQ(watched.code, 1);
    EXPECT_NE(watched.err.find("has no change notices (the table CalendarRevision); workcal init "
                               "--add-missing adds them"),
              std::string::npos)
        << watched.err;
    EXPECT_EQ(Run({"week", m_db, "Standard", "--day", "sat=09:00-12:00"}).code, 0);
    const WorkcalOutcome plain = Run({"init", m_db});
    EXPECT_NE(plain.out.find("(without change notices: workcal init --add-missing adds them)"),
              std::string::npos)
        << plain.out;
    const WorkcalOutcome added = Run({"init", m_db, "--add-missing"});
    EXPECT_EQ(added.code, 0);
    EXPECT_NE(added.out.find("Created the change notices"), std::string::npos) << added.out;
    Watcher watcher(m_db, {}, m_dir.Path());
    ASSERT_TRUE(watcher.Ready()) << watcher.Err();
    ASSERT_EQ(Run({"rename", m_db, "Night", "Nights"}).code, 0);
    EXPECT_TRUE(watcher.Says("renamed 3 \"Nights\" (was \"Night\") revision 1")) << watcher.Out();
    EXPECT_EQ(watcher.End(SIGINT), 0);
}

// An older project gets what it lacks of the zone table and the change notices from init
// --add-missing, and a zone set then is a change that a watcher reports.
TEST_P(WatchCli, InitAddMissingGivesAProjectTheZoneTableAndNoticesThatCoverIt) {
    struct Case {
        const char* lacking;
        bool zoneTable;
        bool notices;
        std::string told;   // by init without --add-missing
        std::string added;  // what --add-missing says it created
    };
    const std::vector<Case> cases = {
        {"the notices", false, true,
         "(without change notices: workcal init --add-missing adds them)",
         "the change notices (table CalendarRevision and its triggers)"},
        {"the zone table", true, false,
         "(it has no table CalendarTimeZone for the calendars' time zones: workcal init "
         "--add-missing adds it)",
         "the missing table CalendarTimeZone"},
        {"both", true, true,
         "(it has no table CalendarTimeZone for the calendars' time zones and no change notices: "
         "workcal init --add-missing adds them)",
         "the missing table CalendarTimeZone and the change notices (table CalendarRevision and "
         "its triggers)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lacking);
        std::unique_ptr<TestDatabase> pg;
        std::string db = m_dir.File(std::string("older-") + c.lacking + ".db");
        if (GetParam() == TestEngine::Postgres) {
            pg = std::make_unique<TestDatabase>(GetParam());
            db = pg->Path();
        }
        ASSERT_EQ(Run({"init", db, "--sample"}).code, 0);
        TakeOut(db, pg.get(), c.zoneTable, c.notices);
        // What a project lacks is told, and what --add-missing made (DB is shown at the start).
        const auto endsWith = [](const std::string& text, const std::string& end) {
            return text.size() >= end.size() &&
                   text.compare(text.size() - end.size(), end.size(), end) == 0;
        };
        const std::string told = Run({"init", db}).out;
        EXPECT_TRUE(endsWith(
            told, " is a workcal project database already; nothing was changed " + c.told + "\n"))
            << told;
        const std::string added = Run({"init", db, "--add-missing"}).out;
        EXPECT_EQ(added.rfind("Created " + c.added + " in ", 0), 0u) << added;
        Watcher watcher(db, {}, m_dir.Path());
        ASSERT_TRUE(watcher.Ready()) << watcher.Err();
        ASSERT_EQ(Run({"zone", db, "Night", "Europe/Berlin"}).code, 0);
        EXPECT_TRUE(watcher.Says("changed 3 \"Night\" revision ", 1000)) << watcher.Out();
        // Another program changes the zone row alone.
        const size_t before = watcher.Out().size();
        Execute(db, pg.get(), {L"UPDATE CalendarTimeZone SET TimeZone = 'Asia/Tokyo'"});
        EXPECT_TRUE(watcher.Says("changed 3 \"Night\" revision ", 1000, false, before))
            << watcher.Out();
        EXPECT_EQ(watcher.End(SIGINT), 0);
        const std::string again = Run({"init", db, "--add-missing"}).out;
        EXPECT_TRUE(
            endsWith(again, " is a workcal project database already; nothing was changed\n"))
            << again;
    }
}

WORKCAL_BOTH_ENGINES(WatchCli);

// A read of the changes that keeps failing (the revision table moved away for a while) is told
// once while the watcher tries again, and the watcher goes on once it can read.
TEST(WatchCliFailingRead, IsToldOnceAndTheWatcherGoesOn) {
    TempDir dir;
    const std::string db = dir.File("project.db");
    ASSERT_EQ(RunWorkcal({"init", db, "--sample"}, dir.Path()).code, 0);
    Watcher watcher(db, {}, dir.Path());
    ASSERT_TRUE(watcher.Ready()) << watcher.Err();
    CDaoDatabase other;
    other.Open(CStringFromUtf8(db));
    other.Execute(L"ALTER TABLE CalendarRevision RENAME TO CalendarRevisionAway");
    ASSERT_TRUE(watcher.Says("could not read the changes: ", 1000, true)) << watcher.Err();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // several attempts
    const std::string err = watcher.Err();
    EXPECT_EQ(err.find("could not read"), err.rfind("could not read")) << err;
    other.Execute(L"ALTER TABLE CalendarRevisionAway RENAME TO CalendarRevision");
    ASSERT_EQ(RunWorkcal({"rename", db, "Night", "Nights"}, dir.Path()).code, 0);
    EXPECT_TRUE(watcher.Says("renamed 3 \"Nights\" (was \"Night\")", 1000)) << watcher.Out();
    EXPECT_EQ(watcher.End(SIGTERM), 0);
}

// A watcher on a PostgreSQL server of its own, which the test restarts.
TEST(WatchCliRestart, AWatcherSurvivesAServerRestartAndReportsWhatChangedMeanwhile) {
    if (PostgresTestUri() == nullptr) {
        GTEST_SKIP() << "WORKCAL_TEST_PG_URI is not set: run the tests through ctest";
    }
    TempDir dir;
    const std::string server = "/tmp/workcal-watch-pg-" + std::to_string(::getpid());
    const std::string script = WORKCAL_SOURCE_DIR "/scripts/pg-test-server";
    struct Stop {
        std::string command;
        ~Stop() { [[maybe_unused]] const int code = std::system(command.c_str()); }
    } stop{script + " stop " + server};
    FILE* started = ::popen((script + " start " + server).c_str(), "r");
    ASSERT_NE(started, nullptr);
    char uri[512] = {};
    const bool read = std::fgets(uri, sizeof uri, started) != nullptr;
    ASSERT_EQ(::pclose(started), 0);
    ASSERT_TRUE(read);
    std::string db = uri;
    db.erase(db.find_last_not_of("\n") + 1);
    ASSERT_EQ(RunWorkcal({"init", db, "--sample"}, dir.Path()).code, 0);
    Watcher watcher(db, {}, dir.Path());
    ASSERT_TRUE(watcher.Ready()) << watcher.Err();
    ASSERT_EQ(RunWorkcal({"rename", db, "Night", "Nights"}, dir.Path()).code, 0);
    ASSERT_TRUE(watcher.Says("renamed 3 \"Nights\"")) << watcher.Out();

    ASSERT_EQ(std::system((script + " restart " + server).c_str()), 0);
    ASSERT_TRUE(watcher.Says("lost the connection", 5000, true)) << watcher.Err();
    // Changed while the watcher was away: found through the revisions once it is back.
    // (The server takes a moment to take connections after its restart.)
    WorkcalOutcome renamed;
    for (int i = 0; i < 100; ++i) {
        renamed = RunWorkcal({"rename", db, "Standard", "Office"}, dir.Path());
        if (renamed.code == 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(renamed.code, 0) << renamed.err;
    ASSERT_TRUE(watcher.Says("connected to", 5000, true)) << watcher.Err();
    EXPECT_TRUE(watcher.Says("renamed 1 \"Office\" (was \"Standard\")", 3000)) << watcher.Out();
    // And it follows again.
    ASSERT_EQ(RunWorkcal({"new", db, "After"}, dir.Path()).code, 0);
    EXPECT_TRUE(watcher.Says("\"After\" revision 1", 1000)) << watcher.Out();
    EXPECT_EQ(watcher.End(SIGTERM), 0);
}

}  // namespace

}  // namespace workcal

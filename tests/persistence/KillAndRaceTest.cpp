// Saves in other processes: one killed at points spread over its save leaves the old or the new
// state and an intact database; two saving at the same moment are serialised and give the
// results a shared database promises (disjoint edits both survive; of two edits of one calendar,
// one is saved and the other is reported). Killing and racing whole processes is slow under
// the sanitizers and tests nothing more there: these run in the plain build only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "support/CalendarState.h"
#include "support/CalendarTablesFixture.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;
using State = std::map<int, std::string>;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A child process running `body`; it ends with _exit, so that nothing of the parent's (its
// connections above all) is torn down twice.
pid_t Spawn(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        int code = 99;
        try {
            code = body();
        } catch (CDaoException* e) {
            e->Delete();
        } catch (...) {
        }
        ::_exit(code);
    }
    return child;
}

int Wait(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// A one-byte signal between processes.
class Signal {
public:
    Signal() { EXPECT_EQ(::pipe(m_fds), 0); }
    ~Signal() {
        ::close(m_fds[0]);
        ::close(m_fds[1]);
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    void Send() const { (void)!::write(m_fds[1], "x", 1); }
    void Receive() const {
        char c;
        (void)!::read(m_fds[0], &c, 1);
    }

private:
    int m_fds[2] = {-1, -1};
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class OtherProcesses : public CalendarTables {
protected:
    void SetUp() override {
        if (kSanitized) {
            GTEST_SKIP() << "killing and racing processes runs in the plain build";
        }
        CalendarTables::SetUp();
    }
    // Calendars 1..count, each Monday `from`-12:00 and one exception range on `day`.
    static void Fill(CCalendar& set, int count, int from, int day) {
        for (int id = 1; id <= count; ++id) {
            if (!set.Calendars().Contains(id)) {
                set.AddNewCalendar(id, CStringFromUtf8("Calendar " + std::to_string(id)), false);
            }
            CSingleCalendar& calendar = set.Calendar(id);
            calendar.GetDay(1).Shifts().RemoveAll();
            calendar.GetDay(2).Shifts().RemoveAll();
            calendar.Exceptions().RemoveAll();
            set.SetCalendarShift(id, DataCalendar::WeekDay(2), At(from), At(12));
            if (from % 2 == 1) {
                set.SetCalendarShift(id, DataCalendar::WeekDay(3), At(from), At(13));
            }
            const COleDateTime date(2026, 12, day, 0, 0, 0);
            set.SetCalendarException(id, date, date, At(0), At(0));
        }
    }
    // The set stored in `database`, read by a set of its own.
    static State StoredIn(CDaoDatabase& database) {
        MessageBoxRecorder quiet;
        CFacilityCalendar fresh(&database);
        fresh.LoadCalendars();
        return SetStateOf(fresh);
    }
    static void SetMonday(CCalendar& set, int id, int from) {
        set.Calendar(id).GetDay(1).Shifts().RemoveAll();
        set.SetCalendarShift(id, DataCalendar::WeekDay(2), At(from), At(12));
    }
};

TEST_P(OtherProcesses, AKilledSaveLeavesTheOldOrTheNewStateIntact) {
    constexpr int kCalendars = 100;
    constexpr int kSpreadKills = 20;
    constexpr int kTimedKills = 10;
    // The old state, and a copy of it to start every round from.
    {
        CFacilityCalendar old(&Db());
        Fill(old, kCalendars, 8, 24);
        old.SaveCalendars();
    }
    const State before = StoredIn(Db());
    const std::string path = Database().Dir().File("work.db");
    const char* const tables[] = {"CalendarSummary", "CalendarWorkingTimeSummary",
                                  "CalendarExceptionSummary"};
    if (Database().IsSqlite()) {
        Db().Close();  // the file is copied whole; the rounds open the copy
    } else {
        for (const char* table : tables) {
            Database().Exec(std::string("CREATE TABLE old_") + table + " AS SELECT * FROM " +
                            table);
        }
    }
    auto restore = [&] {
        if (Database().IsSqlite()) {
            std::filesystem::copy_file(Database().Path(), path,
                                       std::filesystem::copy_options::overwrite_existing);
            std::filesystem::remove(path + "-journal");
            return;
        }
        for (const char* table : tables) {
            Database().Exec(std::string("DELETE FROM ") + table);
            Database().Exec(std::string("INSERT INTO ") + table + " SELECT * FROM old_" + table);
        }
    };
    const CString name = Database().IsSqlite() ? CStringFromUtf8(path) : Database().Name();
    // The save in a child: loads, edits every calendar, saves; with kill > 0 it dies at the
    // kill-th statement; `loaded` is sent before the save starts.
    auto saveInChild = [&](int kill, const Signal* loaded) {
        return Spawn([&] {
            CDaoDatabase db;
            db.Open(name);
            CFacilityCalendar set(&db);
            set.LoadCalendars();
            Fill(set, kCalendars, 9, 26);
            int statements = 0;
            db.SetStatementHook([&](const std::string&) {
                if (++statements == kill) {
                    ::raise(SIGKILL);
                }
            });
            if (loaded != nullptr) {
                loaded->Send();
            }
            set.SaveCalendars();
            return statements;  // a whole save: how many statements it ran (mod 256)
        });
    };

    // A whole save first: how many statements, and how long it takes.
    restore();
    int total = 0;
    double seconds = 0;
    State after;
    {
        CDaoDatabase db;
        db.Open(name);
        CFacilityCalendar set(&db);
        set.LoadCalendars();
        Fill(set, kCalendars, 9, 26);
        db.SetStatementHook([&](const std::string&) { ++total; });
        const auto start = std::chrono::steady_clock::now();
        set.SaveCalendars();
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        db.SetStatementHook(nullptr);
        after = StoredIn(db);
    }
    ASSERT_NE(after, before);
    // SQLite runs a statement per row; PostgreSQL sends the writes of a kind as one statement.
    ASSERT_GT(total, Database().IsSqlite() ? kCalendars * 3 : 5);

    std::mt19937 rng(20261224);
    int old = 0;
    for (int round = 0; round < kSpreadKills + kTimedKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        restore();
        if (round < kSpreadKills) {
            const int kill = 1 + total * round / kSpreadKills;  // the first statement on
            SCOPED_TRACE("killed at statement " + std::to_string(kill) + " of " +
                         std::to_string(total));
            const int status = Wait(saveInChild(kill, nullptr));
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        } else {
            Signal loaded;
            const pid_t child = saveInChild(0, &loaded);
            loaded.Receive();
            std::this_thread::sleep_for(std::chrono::microseconds(
                static_cast<long>(seconds * 1.2e6 * static_cast<double>(rng() % 1000) / 1000.0)));
            ::kill(child, SIGKILL);
            Wait(child);
        }
        CDaoDatabase check;
        check.Open(name);
        if (Database().IsSqlite()) {
            EXPECT_EQ(dao::Run(check, "PRAGMA integrity_check").rows.at(0).at(0).text, "ok");
        }
        const State state = StoredIn(check);
        EXPECT_TRUE(state == before || state == after) << "a mixed state after a kill";
        old += state == before ? 1 : 0;
    }
    EXPECT_GE(old, kSpreadKills);  // a kill before the commit leaves the old state
}

// Two processes load the same calendars, then edit and save at the same moment; each waits
// inside its save, after reading, so that without the write lock the two would interleave.
TEST_P(OtherProcesses, TwoSavesAtOnceGiveTheResultsOfOneAfterTheOther) {
    {
        CFacilityCalendar stored(&Db());
        Fill(stored, 2, 8, 24);
        stored.SaveCalendars();
    }
    const std::string conflict =
        "Calendar \"Calendar 1\" was changed by someone else; your changes to it were not saved";
    struct Round {
        const char* name;
        int firstCalendar;   // edited by the first process, Monday from 09:00
        int secondCalendar;  // edited by the second, Monday from 10:00
    };
    for (const Round& round : {Round{"disjoint", 1, 2}, Round{"overlapping", 1, 1},
                               Round{"disjoint again", 2, 1}, Round{"overlapping again", 1, 1}}) {
        SCOPED_TRACE(round.name);
        {
            CFacilityCalendar reset(&Db());
            reset.LoadCalendars();
            Fill(reset, 2, 8, 24);
            reset.SaveCalendars();
        }
        Signal ready;
        Signal go;
        auto saver = [&](int calendar, int from, const std::string& report) {
            return Spawn([&, calendar, from, report] {
                std::vector<std::string> texts;
                ScopedMessageBoxHandler collect([&](const CString& text, UINT) {
                    texts.push_back(Utf8FromCString(text));
                    return IDOK;
                });
                CDaoDatabase db;
                db.Open(Database().Name());
                db.SetBusyTimeout(10000);
                CFacilityCalendar set(&db);
                set.LoadCalendars();
                ready.Send();
                go.Receive();
                SetMonday(set, calendar, from);
                bool waited = false;
                db.SetStatementHook([&](const std::string& sql) {
                    const bool write = sql.rfind("UPDATE", 0) == 0 || sql.rfind("INSERT", 0) == 0 ||
                                       sql.rfind("DELETE", 0) == 0;
                    if (write && !waited) {
                        waited = true;
                        std::this_thread::sleep_for(std::chrono::milliseconds(150));
                    }
                });
                set.SaveCalendars();
                std::ofstream out(report);
                for (const std::string& text : texts) {
                    out << text << "\n";
                }
                return 0;
            });
        };
        const std::string firstReport = Database().Dir().File("first.txt");
        const std::string secondReport = Database().Dir().File("second.txt");
        const pid_t first = saver(round.firstCalendar, 9, firstReport);
        const pid_t second = saver(round.secondCalendar, 10, secondReport);
        ready.Receive();
        ready.Receive();
        go.Send();
        go.Send();
        EXPECT_EQ(Wait(first), 0);
        EXPECT_EQ(Wait(second), 0);
        CFacilityCalendar stored(&Db());
        stored.LoadCalendars();
        const std::string messages = ReadFile(firstReport) + ReadFile(secondReport);
        if (round.firstCalendar != round.secondCalendar) {
            EXPECT_EQ(messages, "");
            EXPECT_EQ(ShiftsOf(stored, round.firstCalendar, 2), (Strings{"09:00-12:00"}));
            EXPECT_EQ(ShiftsOf(stored, round.secondCalendar, 2), (Strings{"10:00-12:00"}));
        } else {
            // One is saved; the other, which came second, is told.
            const Strings monday = ShiftsOf(stored, 1, 2);
            ASSERT_EQ(monday.size(), 1u);
            const bool firstWon = monday[0] == "09:00-12:00";
            EXPECT_TRUE(firstWon || monday[0] == "10:00-12:00") << monday[0];
            EXPECT_EQ(ReadFile(firstWon ? firstReport : secondReport), "");
            EXPECT_EQ(ReadFile(firstWon ? secondReport : firstReport), conflict + "\n");
            EXPECT_EQ(ShiftsOf(stored, 2, 2), (Strings{"08:00-12:00"}));
        }
        std::filesystem::remove(firstReport);
        std::filesystem::remove(secondReport);
    }
}

WORKCAL_BOTH_ENGINES(OtherProcesses);

}  // namespace

}  // namespace workcal

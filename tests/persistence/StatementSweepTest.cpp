// Every statement of a load and of a save made to fail in turn (the k-th for k = 1, 2, ...
// until a run reaches its end untouched), on a set of three calendars: after each, no
// transaction or lock is left, the set in memory is as it was, only the messages the failure
// rules name were shown, and the tables hold what those rules give for the failing step.
//
// On PostgreSQL a save first sends its writes together; when one of them fails it runs again
// step by step. Both attempts are swept: the first with the fault gone in the second (which
// then saves everything, saying nothing), and the second after a failed first.
#include <gtest/gtest.h>

#include "support/CalendarState.h"
#include "support/CalendarTablesFixture.h"

namespace workcal {

namespace {

using Strings = std::vector<std::string>;
using State = std::map<int, std::string>;

const char kInjected[] = "injected failure";
const char kNotSaved[] = "The calendars were not saved.";

class StatementSweep : public CalendarTables {
protected:
    // Three calendars, each with Monday and Tuesday 08:00-12:00 and Christmas Eve free.
    void StoreOldRows() {
        for (const char* table :
             {"CalendarSummary", "CalendarWorkingTimeSummary", "CalendarExceptionSummary"}) {
            Database().Exec(std::string("DELETE FROM ") + table);
        }
        const char* const names[] = {"One", "Two", "Three"};
        for (int id = 1; id <= 3; ++id) {
            AddCalendar(id, names[id - 1]);
            AddWeekday(id, 2, true, {"08:00-12:00"});
            AddWeekday(id, 3, true, {"08:00-12:00"});
            AddException(id, "2026-12-24", "2026-12-24", false, {});
        }
    }
    // Monday 09:00-12:00, Tuesday free, Wednesday 10:00-11:00; two other exception ranges.
    static void Edit(CCalendar& set) {
        for (int id = 1; id <= 3; ++id) {
            CSingleCalendar& calendar = set.Calendar(id);
            calendar.GetDay(1).Shifts().RemoveAll();
            calendar.GetDay(2).Shifts().RemoveAll();
            set.SetCalendarShift(id, DataCalendar::WeekDay(2), At(9), At(12));
            set.SetCalendarShift(id, DataCalendar::WeekDay(4), At(10), At(11));
            calendar.Exceptions().RemoveAll();
            set.SetCalendarException(id, COleDateTime(2026, 12, 31, 0, 0, 0),
                                     COleDateTime(2026, 12, 31, 0, 0, 0), At(8), At(12));
            set.SetCalendarException(id, COleDateTime(2027, 1, 1, 0, 0, 0),
                                     COleDateTime(2027, 1, 2, 0, 0, 0), At(0), At(0));
        }
    }
    State Stored() {
        MessageBoxRecorder quiet;
        CFacilityCalendar fresh(&Db());
        fresh.LoadCalendars();
        return SetStateOf(fresh);
    }
    // Fails the k-th statement that attempt `attempt` of a save sends to the engine (each
    // attempt begins with BEGIN); in an earlier attempt, its first write fails. `failed`
    // receives the text of the k-th statement, `attempts` counts the attempts.
    void FailNth(int k, int attempt, std::string* failed, int* attempts) {
        struct Count {
            bool begun = false;
            int attempts = 1;
            int statements = 0;
            bool wroteEarlier = false;
        };
        auto count = std::make_shared<Count>();
        *attempts = 1;
        Db().SetStatementHook([=](const std::string& sql) {
            if (sql.rfind("BEGIN", 0) == 0) {
                if (count->begun) {
                    *attempts = ++count->attempts;
                    count->statements = 0;
                }
                count->begun = true;
            }
            const bool write = sql.rfind("INSERT", 0) == 0 || sql.rfind("UPDATE", 0) == 0 ||
                               sql.rfind("DELETE", 0) == 0;
            if (count->attempts < attempt && write && !count->wroteEarlier) {
                count->wroteEarlier = true;
                ThrowDaoException("test", kInjected);
            }
            if (count->attempts == attempt && ++count->statements == k) {
                *failed = sql;
                ThrowDaoException("test", kInjected);
            }
        });
    }
    void SweepSave(int attempt);
    // The main connection holds no write lock: another writer could take it at once.
    void ExpectNoLockLeft() {
        if (!Database().IsSqlite()) {
            EXPECT_EQ(Database().AdvisoryLocksOf(m_pid), 0);
            return;
        }
        auto other = Database().Connect();
        other->SetBusyTimeout(50);
        EXPECT_EQ(DaoErrorOf([&] {
                      other->BeginTrans();
                      other->CommitTrans();
                  }),
                  "");
    }
    void SetUp() override {
        CalendarTables::SetUp();
        if (!IsSkipped() && !Database().IsSqlite()) {
            m_pid = Database().BackendPid();
        }
    }
    std::string m_pid;  // the main connection's server process (PostgreSQL)
    // The parts of one calendar's state: its name and seven days, then its exceptions.
    static Strings Parts(const std::string& state) {
        Strings parts;
        size_t start = 0;
        for (int i = 0; i < 7; ++i) {
            const size_t bar = state.find('|', start);
            parts.push_back(state.substr(start, bar - start));
            start = bar + 1;
        }
        parts.push_back(state.substr(start));
        return parts;
    }
};

void StatementSweep::SweepSave(int attempt) {
    StoreOldRows();
    const State before = Stored();
    State after;
    int k = 1;
    for (;; ++k) {
        StoreOldRows();
        CFacilityCalendar set(&Db());
        set.LoadCalendars();
        Edit(set);
        const State memory = SetStateOf(set);
        if (after.empty()) {
            after = memory;
        }
        m_messages.Clear();
        std::string failed;
        int attempts = 0;
        FailNth(k, attempt, &failed, &attempts);
        set.SaveCalendars();
        Db().SetStatementHook(nullptr);
        if (failed.empty()) {
            EXPECT_EQ(m_messages.Count(), 0u);
            EXPECT_EQ(Stored(), after);
            break;
        }
        SCOPED_TRACE("statement " + std::to_string(k) + " of attempt " + std::to_string(attempt) +
                     ": " + failed);
        EXPECT_EQ(Db().GetTransactionDepth(), 0);
        EXPECT_EQ(SetStateOf(set), memory);  // a save changes nothing in memory
        ExpectNoLockLeft();
        const State stored = Stored();
        if (attempts > attempt) {
            // A write sent together failed; step by step, without the fault, all is saved.
            EXPECT_EQ(m_messages.Count(), 0u);
            EXPECT_EQ(stored, after);
            continue;
        }
        const bool wholeSave = failed.rfind("BEGIN", 0) == 0 ||
                               failed.find("pg_advisory") != std::string::npos ||
                               failed.rfind("SELECT", 0) == 0 || failed == "COMMIT";
        if (wholeSave) {
            // Taking the lock, reading the tables or committing: nothing is saved.
            EXPECT_EQ(m_messages.Texts(), (Strings{kInjected, kNotSaved}));
            EXPECT_EQ(stored, before);
            continue;
        }
        // A write: one calendar keeps some old parts (weekdays from the failing one on, or
        // all its exceptions), the others are saved.
        ASSERT_GE(m_messages.Count(), 1u);
        EXPECT_EQ(m_messages.Texts()[0], kInjected);
        EXPECT_LE(m_messages.Count(), 2u);
        int differing = 0;
        for (const auto& [id, state] : stored) {
            if (state == after.at(id)) {
                continue;
            }
            ++differing;
            const Strings parts = Parts(state);
            const Strings oldParts = Parts(before.at(id));
            const Strings newParts = Parts(after.at(id));
            for (size_t p = 0; p < parts.size(); ++p) {
                EXPECT_TRUE(parts[p] == oldParts[p] || parts[p] == newParts[p]) << parts[p];
            }
            const bool exceptionsKept = parts.back() == oldParts.back();
            EXPECT_EQ(m_messages.Count() == 2, exceptionsKept) << state;
        }
        EXPECT_LE(differing, 1);
    }
    if (attempt == 1 && !Database().IsSqlite()) {
        EXPECT_GT(k, 5);  // begin, lock, three reads, the writes, commit
    } else {
        EXPECT_GT(k, 25);  // the sweep went through the whole save
    }
}

TEST_P(StatementSweep, EveryFailingStatementOfASaveEndsAsTheFailureRulesSay) {
    SweepSave(1);
}

// PostgreSQL: the writes sent together fail, and then each statement of the save step by step.
TEST_P(StatementSweep, EveryFailingStatementOfASaveStepByStepEndsAsTheFailureRulesSay) {
    if (Database().IsSqlite()) {
        GTEST_SKIP() << "SQLite saves step by step in its first attempt, swept above";
    }
    SweepSave(2);
}

TEST_P(StatementSweep, EveryFailingStatementOfALoadEndsAsTheFailureRulesSay) {
    StoreOldRows();
    const State stored = Stored();
    int k = 1;
    for (;; ++k) {
        CFacilityCalendar set(&Db());
        m_messages.Clear();
        std::string failed;
        int attempts = 0;
        FailNth(k, 1, &failed, &attempts);
        bool propagated = false;
        try {
            set.LoadCalendars();
        } catch (CDaoException* e) {
            EXPECT_EQ(Utf8FromCString(TakeDaoExceptionText(e)), kInjected);
            propagated = true;  // re-running a query is not guarded
        }
        Db().SetStatementHook(nullptr);
        if (failed.empty()) {
            EXPECT_EQ(SetStateOf(set), stored);
            break;
        }
        SCOPED_TRACE("statement " + std::to_string(k) + ": " + failed);
        EXPECT_EQ(Db().GetTransactionDepth(), 0);
        ExpectNoLockLeft();
        EXPECT_EQ(m_messages.Texts(), propagated ? Strings{} : Strings{kInjected});
        // The calendars before the failing one, each whole.
        const State loaded = SetStateOf(set);
        State prefix;
        for (const auto& [id, state] : stored) {
            if (prefix.size() == loaded.size()) {
                break;
            }
            prefix[id] = state;
        }
        EXPECT_EQ(loaded, prefix);
    }
    EXPECT_GT(k, 5);
}

WORKCAL_BOTH_ENGINES(StatementSweep);

}  // namespace

}  // namespace workcal

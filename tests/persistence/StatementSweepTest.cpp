// Every statement of a load and of a save made to fail in turn (the k-th for k = 1, 2, ...
// until a run reaches its end untouched), on a set of three calendars: after each, no
// transaction or lock is left, the set in memory is as it was, only the messages the failure
// rules name were shown, and the tables hold what those rules give for the failing step.
#include <gtest/gtest.h>

#include "support/CalendarState.h"
#include "support/CalendarTablesFixture.h"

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
    // Fails the k-th statement that reaches the engine; `failed` receives its text.
    void FailNth(int k, std::string* failed) {
        auto count = std::make_shared<int>(0);
        Db().SetStatementHook([=](const std::string& sql) {
            if (++*count == k) {
                *failed = sql;
                ThrowDaoException("test", kInjected);
            }
        });
    }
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

TEST_P(StatementSweep, EveryFailingStatementOfASaveEndsAsTheFailureRulesSay) {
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
        FailNth(k, &failed);
        set.SaveCalendars();
        Db().SetStatementHook(nullptr);
        if (failed.empty()) {
            EXPECT_EQ(m_messages.Count(), 0u);
            EXPECT_EQ(Stored(), after);
            break;
        }
        SCOPED_TRACE("statement " + std::to_string(k) + ": " + failed);
        EXPECT_EQ(Db().GetTransactionDepth(), 0);
        EXPECT_EQ(SetStateOf(set), memory);  // a save changes nothing in memory
        ExpectNoLockLeft();
        const State stored = Stored();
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
    EXPECT_GT(k, 25);  // the sweep went through the whole save
}

TEST_P(StatementSweep, EveryFailingStatementOfALoadEndsAsTheFailureRulesSay) {
    StoreOldRows();
    const State stored = Stored();
    int k = 1;
    for (;; ++k) {
        CFacilityCalendar set(&Db());
        m_messages.Clear();
        std::string failed;
        FailNth(k, &failed);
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

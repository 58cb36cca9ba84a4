// Change notices: the time from a commit to a watcher that has it (CBackgroundCalendarWatch,
// as the editor uses it), median and 99th percentile, on SQLite and PostgreSQL; beside the same
// commit followed by one read of the revision on a second connection (what a reader that knew
// when to look would need at least).
// SQLite: a file in a temporary folder. PostgreSQL: the server named by WORKCAL_BENCH_PG_URI, e.g.
// one started with scripts/pg-test-server (left out without it). Run by hand, not by the tests.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "persistence/CalendarRevisions.h"
#include "persistence/CalendarTables.h"
#include "persistence/CalendarTimeZoneRows.h"
#include "persistence/CalendarWatch.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DaoRecordset.h"

namespace workcal {

namespace {

using Clock = std::chrono::steady_clock;

// A project with one calendar and its notices: a SQLite file, or a schema of its own.
class NoticeDatabase {
public:
    explicit NoticeDatabase(bool postgres) : m_postgres(postgres) {
        if (postgres) {
            m_schema = "notice_bench_" + std::to_string(::getpid());
            m_admin.Open(CStringFromUtf8(std::getenv("WORKCAL_BENCH_PG_URI")));
            m_admin.Execute(CStringFromUtf8("DROP SCHEMA IF EXISTS " + m_schema + " CASCADE"));
            m_admin.Execute(CStringFromUtf8("CREATE SCHEMA " + m_schema));
            m_name = std::string(std::getenv("WORKCAL_BENCH_PG_URI")) +
                     "&options=-csearch_path%3D" + m_schema;
        } else {
            char pattern[] = "/tmp/workcal-notice-bench-XXXXXX";
            m_dir = ::mkdtemp(pattern);
            m_name = m_dir + "/project.db";
            CDaoDatabase created;
            created.Create(CStringFromUtf8(m_name));
        }
        CDaoDatabase db;
        db.Open(CStringFromUtf8(m_name));
        CreateCalendarTables(db);
        CreateCalendarTimeZoneTable(db);  // as init makes a project
        db.Execute(L"INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES (1, 'One')");
        db.Execute(CString(L"INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, "
                           L"Working) VALUES (1, 2, ") +
                   (postgres ? L"true" : L"1") + L")");
        AddChangeNotices(db);
    }
    ~NoticeDatabase() {
        if (m_postgres) {
            m_admin.Execute(CStringFromUtf8("DROP SCHEMA " + m_schema + " CASCADE"));
        } else {
            std::error_code ignored;
            std::filesystem::remove_all(m_dir, ignored);
        }
    }
    CString Name() const { return CStringFromUtf8(m_name); }

private:
    bool m_postgres;
    std::string m_schema;
    std::string m_dir;
    std::string m_name;
    CDaoDatabase m_admin;
};

// The revision of calendar 1, read as a reader reads it.
class RevisionOfOne : public CDaoRecordset {
public:
    explicit RevisionOfOne(CDaoDatabase* db) : CDaoRecordset(db) {
        m_nFields = 1;
        m_nDefaultType = dbOpenSnapshot;
    }
    long m_Revision = 0;
    CString GetDefaultSQL() override {
        return L"SELECT Revision FROM CalendarRevision WHERE CalendarID = 1";
    }
    void DoFieldExchange(CDaoFieldExchange* pFX) override {
        pFX->SetFieldType(CDaoFieldExchange::outputColumn);
        DFX_Long(pFX, L"[Revision]", m_Revision);
    }
};

// One committed change of calendar 1 (its Monday's first shift moves by a second).
void CommitAChange(CDaoDatabase& writer, int n) {
    char time[40];
    std::snprintf(time, sizeof time, "'1899-12-30 %02d:%02d:%02d'", 6 + n / 3600 % 12, n / 60 % 60,
                  n % 60);
    writer.BeginTrans();
    writer.Execute(
        CStringFromUtf8(std::string("UPDATE CalendarWorkingTimeSummary SET FromTime1 = ") + time +
                        " WHERE CalendarID = 1"));
    writer.CommitTrans();
}

void Report(benchmark::State& state, std::vector<double> latencies) {
    if (latencies.empty()) {
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_us"] = latencies[latencies.size() / 2];
    state.counters["p99_us"] =
        latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
}

bool Skipped(benchmark::State& state, bool postgres) {
    if (postgres && std::getenv("WORKCAL_BENCH_PG_URI") == nullptr) {
        state.SkipWithError("WORKCAL_BENCH_PG_URI is not set");
        return true;
    }
    return false;
}

void BM_NoticeLatency(benchmark::State& state, bool postgres) {
    if (Skipped(state, postgres)) {
        return;
    }
    NoticeDatabase database(postgres);
    CDaoDatabase writer;
    writer.Open(database.Name());
    CBackgroundCalendarWatch watch;
    watch.Start(database.Name());
    std::vector<double> latencies;
    int n = 0;
    std::minstd_rand random(7);
    for (auto _ : state) {
        // Commits come at any moment of the watcher's looking (SQLite looks every 10 ms).
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        const Clock::time_point start = Clock::now();
        CommitAChange(writer, ++n);
        bool seen = false;
        while (!seen) {
            for (const CalendarChange& change : watch.WaitForReport(2000).changes) {
                seen = seen || change.id == 1;
            }
        }
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        latencies.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    Report(state, latencies);
}

void BM_CommitThenOneReadBaseline(benchmark::State& state, bool postgres) {
    if (Skipped(state, postgres)) {
        return;
    }
    NoticeDatabase database(postgres);
    CDaoDatabase writer;
    writer.Open(database.Name());
    CDaoDatabase reader;
    reader.Open(database.Name());
    RevisionOfOne revision(&reader);
    revision.Open();
    std::vector<double> latencies;
    int n = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        CommitAChange(writer, ++n);
        revision.Requery();
        benchmark::DoNotOptimize(revision.m_Revision);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        latencies.push_back(us);
        state.SetIterationTime(us / 1e6);
    }
    Report(state, latencies);
}

BENCHMARK_CAPTURE(BM_NoticeLatency, SQLite, false)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CommitThenOneReadBaseline, SQLite, false)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_NoticeLatency, PostgreSQL, true)
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_CommitThenOneReadBaseline, PostgreSQL, true)
    ->UseManualTime()
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();

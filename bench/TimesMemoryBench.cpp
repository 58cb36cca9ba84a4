// The peak memory of `workcal times` over long periods, against the same period's working-time
// list held whole in memory (what the command did before it wrote as it went), in the same run.
//
// Workload: one calendar of five shifts every day, 00:00-03:00, 06:00-10:00, 11:00-14:00,
// 15:00-19:00 and 21:00-24:00 (the last joins the next day's first: four intervals a day), in a
// SQLite project database. Periods: one week, the years 2000 to 2099, the years 100 to 9999.
// Each case runs in a child process of its own and reports the child's peak resident memory
// (peak_MiB); the time is the child's wall time. The program writes CSV to /dev/null.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "persistence/CalendarTables.h"
#include "persistence/FacilityCalendar.h"

namespace {

struct Period {
    const char* from;
    const char* to;
    COleDateTime fromDate;
    COleDateTime toDate;
};
const Period kPeriods[] = {
    {"2026-03-09", "2026-03-16", COleDateTime(2026, 3, 9, 0, 0, 0),
     COleDateTime(2026, 3, 16, 0, 0, 0)},
    {"2000-01-01", "2100-01-01", COleDateTime(2000, 1, 1, 0, 0, 0),
     COleDateTime(2100, 1, 1, 0, 0, 0)},
    {"0100-01-01", "9999-12-31T23:59:59", COleDateTime(100, 1, 1, 0, 0, 0),
     COleDateTime(9999, 12, 31, 23, 59, 59)},
};

COleDateTime Time(int hour) {
    COleDateTime t;
    t.SetTime(hour, 0, 0);
    return t;
}

// The project database, made once in a folder under /tmp that is removed at exit.
const std::string& Database() {
    static const std::string path = [] {
        char pattern[] = "/tmp/workcal-bench-XXXXXX";
        static const std::string dir = ::mkdtemp(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
        const std::string file = dir + "/project.db";
        CDaoDatabase database;
        database.Create(CStringFromUtf8(file));
        CreateCalendarTables(database);
        CFacilityCalendar set(&database);
        set.AddNewCalendar(1, L"Five shifts", false);
        const int shifts[][2] = {{0, 3}, {6, 10}, {11, 14}, {15, 19}, {21, 0}};
        for (int d = 1; d <= 7; ++d) {
            for (const auto& s : shifts) {
                set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), Time(s[0]),
                                     Time(s[1]));
            }
        }
        set.SaveCalendars();
        return file;
    }();
    return path;
}

struct ChildRun {
    double seconds;
    double peakMiB;
    bool ok;
};

// Runs `child` in a process of its own with standard output on /dev/null.
template <typename Child>
ChildRun RunChild(Child&& child) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        child();
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {seconds, usage.ru_maxrss / 1024.0, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

void Report(benchmark::State& state, const ChildRun& run) {
    if (!run.ok) {
        state.SkipWithError("the child process failed");
        return;
    }
    state.SetIterationTime(run.seconds);
    state.counters["peak_MiB"] = run.peakMiB;
}

void BM_WorkcalTimesStreamed(benchmark::State& state) {
    const Period& p = kPeriods[state.range(0)];
    const std::string& db = Database();
    for (auto _ : state) {
        Report(state, RunChild([&] {
                   ::execl(WORKCAL_CLI_PATH, "workcal", "times", db.c_str(), "Five shifts",
                           "--from", p.from, "--to", p.to, "--format", "csv", nullptr);
                   ::_exit(127);
               }));
    }
}

// The baseline: the period's whole working-time list in memory, as one call returns it.
void BM_WholeListInMemory(benchmark::State& state) {
    const Period& p = kPeriods[state.range(0)];
    const std::string& db = Database();
    for (auto _ : state) {
        Report(state, RunChild([&] {
                   CDaoDatabase database;
                   database.Open(CStringFromUtf8(db));
                   CFacilityCalendar set(&database);
                   set.LoadCalendars();
                   List<COleDateTime> times;
                   set.GetCalendarTimeList(1, p.fromDate, p.toDate, times);
                   std::printf("%d\n", times.GetCount());
                   std::fflush(stdout);
                   ::_exit(times.IsEmpty() ? 1 : 0);
               }));
    }
}

BENCHMARK(BM_WorkcalTimesStreamed)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_WholeListInMemory)
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();

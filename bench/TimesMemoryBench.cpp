// The peak memory of `workcal times` over long periods, against the same period's working-time
// list held whole in memory (what the command did before it wrote as it went), in the same run.
//
// Workload: one calendar of five shifts every day, 00:00-03:00, 06:00-10:00, 11:00-14:00,
// 15:00-19:00 and 21:00-24:00 (the last joins the next day's first: four intervals a day), in a
// SQLite project database. Periods: one week, the years 2000 to 2099, the years 100 to 9999.
// Each case runs in a child process of its own and reports the child's peak resident memory
// (peak_MiB); the time is the child's wall time. The program writes CSV to /dev/null.
//
// And the speed of the output: the program's CSV against a plain loop that writes the same CSV
// (the workload's four intervals a day from day numbers, a date split and an snprintf per
// field), also in a child process writing to /dev/null, in the same run; the two texts are
// compared first.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "persistence/CalendarTables.h"
#include "persistence/FacilityCalendar.h"
#include "platform/CivilDay.h"

namespace workcal {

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

// The CSV of the workload from date `first` to `last` 23:59:59, as `workcal times` writes it.
template <typename Write>
void PlainCsv(std::int64_t first, std::int64_t last, Write&& write) {
    char line[64];
    auto field = [&](std::int64_t day, int hour, int minute, int second, char after) {
        const civil::YearMonthDay d = civil::CivilOf(day);
        const int n = std::snprintf(line, sizeof line, "%04d-%02u-%02uT%02d:%02d:%02d%c", d.year,
                                    d.month, d.day, hour, minute, second, after);
        write(line, static_cast<size_t>(n));
    };
    write("start,end\n", 10);
    for (std::int64_t day = first; day <= last; ++day) {
        if (day == first) {
            field(day, 0, 0, 0, ',');
            field(day, 3, 0, 0, '\n');
        }
        const int shifts[3][2] = {{6, 10}, {11, 14}, {15, 19}};
        for (const auto& s : shifts) {
            field(day, s[0], 0, 0, ',');
            field(day, s[1], 0, 0, '\n');
        }
        field(day, 21, 0, 0, ',');
        if (day == last) {
            field(day, 23, 59, 59, '\n');
        } else {
            field(day + 1, 3, 0, 0, '\n');
        }
    }
}

// The same CSV with the digits written by hand, the fields of each date found once, into
// blocks of 64 KiB: about what writing it can cost.
template <typename Write>
void PlainCsvByHand(std::int64_t first, std::int64_t last, Write&& write) {
    std::vector<char> block(1 << 16);
    size_t used = 0;
    auto two = [](int v, char* out) {
        out[0] = static_cast<char>('0' + v / 10);
        out[1] = static_cast<char>('0' + v % 10);
    };
    char today[10];
    char tomorrow[10];
    auto date = [&](std::int64_t day, char* out) {
        const civil::YearMonthDay d = civil::CivilOf(day);
        two(d.year / 100, out);
        two(d.year % 100, out + 2);
        out[4] = '-';
        two(static_cast<int>(d.month), out + 5);
        out[7] = '-';
        two(static_cast<int>(d.day), out + 8);
    };
    auto field = [&](const char* day, int hour, int minute, int second, char after) {
        char* out = block.data() + used;
        std::memcpy(out, day, 10);
        out[10] = 'T';
        two(hour, out + 11);
        out[13] = ':';
        two(minute, out + 14);
        out[16] = ':';
        two(second, out + 17);
        out[19] = after;
        used += 20;
    };
    std::memcpy(block.data(), "start,end\n", 10);
    used = 10;
    date(first, tomorrow);
    for (std::int64_t day = first; day <= last; ++day) {
        std::memcpy(today, tomorrow, 10);
        date(day + 1, tomorrow);
        if (used + 200 > block.size()) {
            write(block.data(), used);
            used = 0;
        }
        if (day == first) {
            field(today, 0, 0, 0, ',');
            field(today, 3, 0, 0, '\n');
        }
        const int shifts[3][2] = {{6, 10}, {11, 14}, {15, 19}};
        for (const auto& s : shifts) {
            field(today, s[0], 0, 0, ',');
            field(today, s[1], 0, 0, '\n');
        }
        field(today, 21, 0, 0, ',');
        if (day == last) {
            field(today, 23, 59, 59, '\n');
        } else {
            field(tomorrow, 3, 0, 0, '\n');
        }
    }
    write(block.data(), used);
}

std::string Output(const char* from, const char* to) {
    const std::string command = std::string(WORKCAL_CLI_PATH) + " times " + Database() +
                                " 'Five shifts' --from " + from + " --to " + to + " --format csv";
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            text.append(buffer, n);
        }
        ::pclose(pipe);
    }
    return text;
}

void BM_WorkcalTimesCsv(benchmark::State& state) {
    const std::string& db = Database();
    for (auto _ : state) {
        Report(state, RunChild([&] {
                   ::execl(WORKCAL_CLI_PATH, "workcal", "times", db.c_str(), "Five shifts",
                           "--from", "0100-01-01", "--to", "9999-12-31T23:59:59", "--format", "csv",
                           nullptr);
                   ::_exit(127);
               }));
    }
}

// Checks a plain loop's CSV of one week against the program's, then times the loop over the
// years 100 to 9999.
template <typename Loop>
void TimePlainLoop(benchmark::State& state, Loop&& loop) {
    std::string plain;
    loop(civil::DayNumberOf(2026, 3, 9), civil::DayNumberOf(2026, 3, 15),
         [&](const char* text, size_t n) { plain.append(text, n); });
    if (plain != Output("2026-03-09", "2026-03-15T23:59:59")) {
        state.SkipWithError("the plain loop's CSV is not the program's");
        return;
    }
    for (auto _ : state) {
        Report(state, RunChild([&] {
                   loop(civil::kFirstDay, civil::kLastDay,
                        [](const char* text, size_t n) { std::fwrite(text, 1, n, stdout); });
                   std::fflush(stdout);
               }));
    }
}

void BM_PlainCsvLoop(benchmark::State& state) {
    TimePlainLoop(state, [](std::int64_t first, std::int64_t last, auto&& write) {
        PlainCsv(first, last, write);
    });
}

void BM_PlainCsvLoopByHand(benchmark::State& state) {
    TimePlainLoop(state, [](std::int64_t first, std::int64_t last, auto&& write) {
        PlainCsvByHand(first, last, write);
    });
}

BENCHMARK(BM_WorkcalTimesCsv)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCsvLoop)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCsvLoopByHand)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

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

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();

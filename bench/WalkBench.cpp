// The working-interval walk against plain loops that produce the same intervals, in the same
// run, on workloads W (12 exceptions a year) and E (an exception on every working day, about
// 250 a year), bench/Workloads.h:
// - 100 years into a List<COleDateTime> (GetCalendarTimeList) against a std::list<double> loop;
// - 100 years into a reused std::vector<WorkingInterval> (GetWorkingIntervals) against a loop
//   that writes the same intervals into a reused vector;
// - 1 week (Monday 9 to Monday 16 March 2026) into a reused vector, likewise.
// The plain loops walk day numbers with a 7-entry weekday table and the workload's sorted
// exceptions alongside, each exception with its spans: the least a walk has to do. Both sides
// check their interval counts; the index is built before the timing starts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <vector>

#include "bench/Workloads.h"
#include "platform/CivilDay.h"
#include "service/Calendar.h"

namespace workcal {

namespace {

struct Span {
    double from, to;
};
const std::vector<Span> kOffice = {{8 / 24.0, 12 / 24.0}, {13 / 24.0, 17 / 24.0}};
const std::vector<Span> kSaturdayWork = {{9 / 24.0, 13 / 24.0}};
const std::vector<Span> kNone;
const std::vector<Span>* const kWeek[7] = {&kNone,   &kOffice, &kOffice, &kOffice,
                                           &kOffice, &kOffice, &kNone};

// A workload's exceptions in date order, each with the spans of its date.
struct Exception {
    std::int64_t day;
    const std::vector<Span>* spans;
};

const std::vector<Exception>& ExceptionsOf(int workload) {
    static const std::array<std::vector<Exception>, 2> lists = [] {
        std::vector<Exception> w;
        for (const ExceptionDay& e : Holidays()) {
            w.push_back({e.day, e.working ? &kSaturdayWork : &kNone});
        }
        // E: every working day of 2000 to 2100 that W leaves to its weekday has the weekday's
        // shifts as an exception of its own.
        std::vector<Exception> e;
        size_t next = 0;
        for (std::int64_t day = civil::DayNumberOf(2000, 1, 1);
             day < civil::DayNumberOf(2101, 1, 1); ++day) {
            if (next < w.size() && w[next].day == day) {
                e.push_back(w[next++]);
            } else if (const unsigned weekday = civil::WeekdayOf(day);
                       weekday != 0 && weekday != 6) {
                e.push_back({day, &kOffice});
            }
        }
        return std::array<std::vector<Exception>, 2>{w, e};
    }();
    return lists[static_cast<size_t>(workload)];
}

CCalendar& CalendarOf(int workload) {
    return workload == 0 ? Workload() : EveryDayWorkload();
}

struct Period {
    COleDateTime from;
    COleDateTime to;
    std::int64_t firstDay;
    std::int64_t endDay;  // the day after the period
    size_t intervals;
};
const Period kCentury = {COleDateTime(2000, 1, 1, 0, 0, 0), COleDateTime(2100, 1, 1, 0, 0, 0),
                         civil::DayNumberOf(2000, 1, 1), civil::DayNumberOf(2100, 1, 1), 50944};
const Period kWeekOfMarch = {COleDateTime(2026, 3, 9, 0, 0, 0), COleDateTime(2026, 3, 16, 0, 0, 0),
                             civil::DayNumberOf(2026, 3, 9), civil::DayNumberOf(2026, 3, 16), 11};

void Check(const char* what, size_t got, size_t expected) {
    if (got != expected) {
        std::fprintf(stderr, "%s: %zu intervals, expected %zu\n", what, got, expected);
        std::abort();
    }
}

// The plain loop: calls emit(start, end) for each interval of the period.
template <typename Emit>
void PlainLoop(int workload, const Period& p, Emit&& emit) {
    const std::vector<Exception>& exceptions = ExceptionsOf(workload);
    auto next = std::lower_bound(exceptions.begin(), exceptions.end(), p.firstDay,
                                 [](const Exception& e, std::int64_t day) { return e.day < day; });
    unsigned weekday = civil::WeekdayOf(p.firstDay);
    for (std::int64_t day = p.firstDay; day < p.endDay; ++day) {
        const std::vector<Span>* spans = kWeek[weekday];
        if (next != exceptions.end() && next->day == day) {
            spans = next->spans;
            ++next;
        }
        const auto base = static_cast<double>(day);
        for (const Span& s : *spans) {
            emit(base + s.from, base + s.to);
        }
        weekday = weekday == 6 ? 0 : weekday + 1;
    }
}

void BM_ListOfACentury(benchmark::State& state) {
    CCalendar& set = CalendarOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        List<COleDateTime> times;
        set.GetCalendarTimeList(1, kCentury.from, kCentury.to, times);
        Check("GetCalendarTimeList", static_cast<size_t>(times.GetCount()) / 2, kCentury.intervals);
        benchmark::DoNotOptimize(times);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCentury.intervals));
}

void BM_PlainListOfACentury(benchmark::State& state) {
    const int workload = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::list<double> times;
        PlainLoop(workload, kCentury, [&](double start, double end) {
            times.push_back(start);
            times.push_back(end);
        });
        Check("plain list", times.size() / 2, kCentury.intervals);
        benchmark::DoNotOptimize(times);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCentury.intervals));
}

const Period& PeriodOf(std::int64_t p) {
    return p == 0 ? kCentury : kWeekOfMarch;
}

void BM_VectorOfAPeriod(benchmark::State& state) {
    CCalendar& set = CalendarOf(static_cast<int>(state.range(0)));
    const Period& p = PeriodOf(state.range(1));
    std::vector<WorkingInterval> intervals;
    set.GetWorkingIntervals(1, p.from, p.to, intervals);  // the index is built
    for (auto _ : state) {
        set.GetWorkingIntervals(1, p.from, p.to, intervals);
        Check("GetWorkingIntervals", intervals.size(), p.intervals);
        benchmark::DoNotOptimize(intervals.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.intervals));
}

void BM_PlainVectorOfAPeriod(benchmark::State& state) {
    const int workload = static_cast<int>(state.range(0));
    const Period& p = PeriodOf(state.range(1));
    std::vector<WorkingInterval> intervals;
    for (auto _ : state) {
        intervals.clear();
        PlainLoop(workload, p, [&](double start, double end) {
            intervals.push_back({COleDateTime(start), COleDateTime(end)});
        });
        Check("plain vector", intervals.size(), p.intervals);
        benchmark::DoNotOptimize(intervals.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(p.intervals));
}

void Workloads(benchmark::internal::Benchmark* b) {
    b->ArgName("workload")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
}

void WorkloadsAndPeriods(benchmark::internal::Benchmark* b) {
    b->ArgNames({"workload", "period"})->Unit(benchmark::kMicrosecond);
    for (int w = 0; w < 2; ++w) {
        for (int p = 0; p < 2; ++p) {
            b->Args({w, p});
        }
    }
}

}  // namespace

BENCHMARK(BM_ListOfACentury)->Apply(Workloads);
BENCHMARK(BM_PlainListOfACentury)->Apply(Workloads);
BENCHMARK(BM_VectorOfAPeriod)->Apply(WorkloadsAndPeriods);
BENCHMARK(BM_PlainVectorOfAPeriod)->Apply(WorkloadsAndPeriods);

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();

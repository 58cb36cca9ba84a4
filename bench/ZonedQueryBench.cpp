// The scheduling queries of a zoned calendar against the same calendar floating, in the same run
// (the goal: zoned at most twice the floating time). Workload W (bench/Workloads.h), floating and
// in Europe/Berlin, America/New_York and Asia/Kolkata (no switches), from Monday 3 January 2000
// 08:00:
// - GetWorkingTime over a week, a year and a hundred years: the wall-clock query (floating, the
//   baseline) and the query in instants (zoned);
// - AddWorkingTime of 8 h, 2,000 h and 200,000 h, likewise;
// - the working intervals of 2000-2099 into a vector: the wall-clock GetWorkingIntervals (the
//   baseline) against the one in instants.
// The query in instants of the floating calendar is there too, for what the instants cost by
// themselves. Both sides check their answers against each other first.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/Workloads.h"
#include "platform/EpochSeconds.h"
#include "service/Calendar.h"

namespace workcal {

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;

const char* const kZones[] = {"", "Europe/Berlin", "America/New_York", "Asia/Kolkata"};

// Workload W in zone `zone` ("" floating), built once per zone.
CCalendar& Zoned(int zone) {
    static std::map<int, CCalendar*> sets;
    CCalendar*& set = sets[zone];
    if (set == nullptr) {
        set = new CCalendar(Workload());
        if (!set->SetCalendarTimeZone(1, kZones[zone])) {
            std::abort();
        }
    }
    return *set;
}

const COleDateTime kFrom(2000, 1, 3, 8, 0, 0);  // a Monday
const COleDateTime kTo[] = {COleDateTime(2000, 1, 10, 8, 0, 0), COleDateTime(2001, 1, 3, 8, 0, 0),
                            COleDateTime(2100, 1, 3, 8, 0, 0)};
const double kWorkHours[] = {8, 2000, 200000};

sys_seconds InstantOf(CCalendar& set, const COleDateTime& local) {
    const std::optional<sys_seconds> t = set.InstantOf(1, local);
    if (!t) {
        std::abort();
    }
    return *t;
}

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s: the answers differ\n", what);
        std::abort();
    }
}

void BM_FloatingGetWorkingTime(benchmark::State& state) {
    CCalendar& set = Zoned(0);
    const COleDateTime& to = kTo[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.GetWorkingTime(1, kFrom, to));
    }
}

void BM_GetWorkingTimeInInstants(benchmark::State& state) {
    CCalendar& set = Zoned(static_cast<int>(state.range(1)));
    const sys_seconds from = InstantOf(set, kFrom);
    const sys_seconds to = InstantOf(set, kTo[state.range(0)]);
    const double floating = Zoned(0).GetWorkingTime(1, kFrom, kTo[state.range(0)]).m_span * 86400;
    // No shift of W touches an hour that the clocks skip or repeat: the same working time.
    Check(std::fabs(static_cast<double>(set.GetWorkingTime(1, from, to).count()) - floating) < 1e-3,
          "GetWorkingTime");
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.GetWorkingTime(1, from, to));
    }
}

void BM_FloatingAddWorkingTime(benchmark::State& state) {
    CCalendar& set = Zoned(0);
    const COleDateTimeSpan work(kWorkHours[state.range(0)] / 24.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.AddWorkingTime(1, kFrom, work));
    }
}

void BM_AddWorkingTimeInInstants(benchmark::State& state) {
    CCalendar& set = Zoned(static_cast<int>(state.range(1)));
    const sys_seconds from = InstantOf(set, kFrom);
    const seconds work{static_cast<std::int64_t>(kWorkHours[state.range(0)] * 3600)};
    const std::optional<sys_seconds> end = set.AddWorkingTime(1, from, work);
    Check(end && set.GetWorkingTime(1, from, *end) == work, "AddWorkingTime");
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.AddWorkingTime(1, from, work));
    }
}

const COleDateTime kCentury(2000, 1, 1, 0, 0, 0);
const COleDateTime kCenturyEnd(2100, 1, 1, 0, 0, 0);
constexpr size_t kCenturyIntervals = 50944;

void BM_FloatingWorkingIntervals(benchmark::State& state) {
    CCalendar& set = Zoned(0);
    std::vector<WorkingInterval> intervals;
    for (auto _ : state) {
        set.GetWorkingIntervals(1, kCentury, kCenturyEnd, intervals);
        Check(intervals.size() == kCenturyIntervals, "GetWorkingIntervals");
        benchmark::DoNotOptimize(intervals.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCenturyIntervals));
}

void BM_WorkingIntervalsInInstants(benchmark::State& state) {
    CCalendar& set = Zoned(static_cast<int>(state.range(0)));
    const sys_seconds from = InstantOf(set, kCentury);
    const sys_seconds to = InstantOf(set, kCenturyEnd);
    std::vector<InstantInterval> intervals;
    for (auto _ : state) {
        set.GetWorkingIntervals(1, from, to, intervals);
        Check(intervals.size() == kCenturyIntervals, "GetWorkingIntervals in instants");
        benchmark::DoNotOptimize(intervals.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCenturyIntervals));
}

void Horizons(benchmark::internal::Benchmark* b) {
    b->ArgNames({"horizon", "zone"});
    for (int h = 0; h < 3; ++h) {
        for (int z = 0; z < 4; ++z) {
            b->Args({h, z});
        }
    }
}

}  // namespace

BENCHMARK(BM_FloatingGetWorkingTime)->ArgName("horizon")->DenseRange(0, 2);
BENCHMARK(BM_GetWorkingTimeInInstants)->Apply(Horizons);
BENCHMARK(BM_FloatingAddWorkingTime)->ArgName("horizon")->DenseRange(0, 2);
BENCHMARK(BM_AddWorkingTimeInInstants)->Apply(Horizons);
BENCHMARK(BM_FloatingWorkingIntervals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WorkingIntervalsInInstants)
    ->ArgName("zone")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMicrosecond);

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();

// GetCalendarTimeList on workload W against a plain C++ loop that produces the same moments
// into a std::list<double>, in the same run.
//
// W (bench/Workloads.h): Monday to Friday 08:00-12:00 and 13:00-17:00 with 12 exceptions a year
// from 2000 to 2100. Queries: (a) 2000-01-01 to 2100-01-01, (b) 2026-01-01 to 2027-01-01,
// (c) 2026-03-09 to 2026-03-16. Both sides check their interval counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <vector>

#include "bench/Workloads.h"
#include "platform/CivilDay.h"
#include "platform/OleAuto.h"
#include "service/Calendar.h"

namespace workcal {

namespace {

// Dates are year, month, day at midnight, and the end date is exclusive. `intervals` is the
// expected count that both benchmarks check.
struct Query {
    int fromYear, fromMonth, fromDay, toYear, toMonth, toDay;
    int intervals;
};
// An office day gives two intervals and a working exception one, so the odd 11 of the last row
// needs a working exception: five weekdays alone give at most 10.
const Query kQueries[] = {
    {2000, 1, 1, 2100, 1, 1, 50944},
    {2026, 1, 1, 2027, 1, 1, 512},
    {2026, 3, 9, 2026, 3, 16, 11},
};

// Aborts the whole run, so no time is reported for a wrong answer.
void Fail(const char* what, long got, long expected) {
    std::fprintf(stderr, "%s: %ld intervals, expected %ld\n", what, got, expected);
    std::abort();
}

void BM_GetCalendarTimeList(benchmark::State& state) {
    const Query& q = kQueries[state.range(0)];
    CCalendar& set = Workload();
    const COleDateTime from(q.fromYear, q.fromMonth, q.fromDay, 0, 0, 0);
    const COleDateTime to(q.toYear, q.toMonth, q.toDay, 0, 0, 0);
    for (auto _ : state) {
        // Built and destroyed in each iteration, so allocating and freeing the nodes is timed, as
        // in the plain loop.
        List<COleDateTime> times;
        set.GetCalendarTimeList(1, from, to, times);
        // The list holds a start and an end per interval: 11 intervals make 22 entries.
        if (times.GetCount() != 2 * q.intervals) {
            Fail("GetCalendarTimeList", times.GetCount() / 2, q.intervals);
        }
        benchmark::DoNotOptimize(times);
    }
    state.SetItemsProcessed(state.iterations() * q.intervals);
}

// The baseline: day numbers, a 7-entry weekday table and the sorted exceptions walked alongside.
void BM_PlainLoop(benchmark::State& state) {
    const Query& q = kQueries[state.range(0)];
    // Must be in ascending order with one entry per date; a second entry for a date would leave
    // `next` stuck there and the later exceptions unused.
    static const std::vector<ExceptionDay> exceptions = Holidays();
    struct Span {
        double from, to;
    };
    // Fractions of a day; the 24.0 keeps the division from truncating to 0.
    const std::vector<Span> office = {{8 / 24.0, 12 / 24.0}, {13 / 24.0, 17 / 24.0}};
    const std::vector<Span> saturdayWork = {{9 / 24.0, 13 / 24.0}};
    const std::vector<Span> none;
    // Indexed by civil::WeekdayOf, with the days off at 0 and 6.
    const std::vector<Span>* week[7] = {&none, &office, &office, &office, &office, &office, &none};
    const std::int64_t first =
        civil::DayNumberOf(q.fromYear, static_cast<unsigned>(q.fromMonth), q.fromDay);
    const std::int64_t last =
        civil::DayNumberOf(q.toYear, static_cast<unsigned>(q.toMonth), q.toDay);
    for (auto _ : state) {
        std::list<double> times;
        // Skips exceptions before the period, which would otherwise never match and block `next`.
        auto next =
            std::lower_bound(exceptions.begin(), exceptions.end(), first,
                             [](const ExceptionDay& e, std::int64_t d) { return e.day < d; });
        unsigned weekday = civil::WeekdayOf(first);
        for (std::int64_t day = first; day < last; ++day) {
            const std::vector<Span>* spans = week[weekday];
            // An exception replaces the weekday's spans rather than adding to them.
            if (next != exceptions.end() && next->day == day) {
                spans = next->working ? &saturdayWork : &none;
                ++next;
            }
            auto base = static_cast<double>(day);
            for (const Span& s : *spans) {
                // Day number plus fraction: 09:00 is base + 0.375.
                times.push_back(base + s.from);
                times.push_back(base + s.to);
            }
            weekday = weekday == 6 ? 0 : weekday + 1;
        }
        if (static_cast<long>(times.size()) != 2L * q.intervals) {
            Fail("plain loop", static_cast<long>(times.size()) / 2, q.intervals);
        }
        benchmark::DoNotOptimize(times);
    }
    state.SetItemsProcessed(state.iterations() * q.intervals);
}

// The arguments index kQueries unchecked, so a row added there needs its Arg here.
void Queries(benchmark::internal::Benchmark* b) {
    b->ArgName("query")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_GetCalendarTimeList)->Apply(Queries);
BENCHMARK(BM_PlainLoop)->Apply(Queries);

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();

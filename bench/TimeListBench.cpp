// GetCalendarTimeList on workload W against a plain C++ loop that produces the same moments
// into a std::list<double>, in the same run.
//
// W: Monday to Friday 08:00-12:00 and 13:00-17:00, weekends free; for every year 2000 to 2100,
// non-working exceptions on 1 and 6 January, 1 May, 15 August, 3 October, 1 November and 24, 25,
// 26 and 31 December, and working exceptions 09:00-13:00 on the second Saturday of March and of
// September. Queries: (a) 2000-01-01 to 2100-01-01, (b) 2026-01-01 to 2027-01-01,
// (c) 2026-03-09 to 2026-03-16. Both sides check their interval counts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/OleAuto.h"
#include "service/Calendar.h"

namespace {

struct Query {
    int fromYear, fromMonth, fromDay, toYear, toMonth, toDay;
    int intervals;
};
const Query kQueries[] = {
    {2000, 1, 1, 2100, 1, 1, 50944},
    {2026, 1, 1, 2027, 1, 1, 512},
    {2026, 3, 9, 2026, 3, 16, 11},
};

struct ExceptionDay {
    std::int64_t day;
    bool working;  // 09:00-13:00, else non-working
};

std::int64_t SecondSaturday(int year, unsigned month) {
    std::int64_t first = civil::DayNumberOf(year, month, 1);
    unsigned weekday = civil::WeekdayOf(first);  // 0 = Sunday
    return first + (6 - weekday + 7) % 7 + 7;
}

std::vector<ExceptionDay> Holidays() {
    std::vector<ExceptionDay> days;
    const unsigned fixed[][2] = {{1, 1},  {1, 6},   {5, 1},   {8, 15},  {10, 3},
                                 {11, 1}, {12, 24}, {12, 25}, {12, 26}, {12, 31}};
    for (int year = 2000; year <= 2100; ++year) {
        for (const auto& md : fixed) {
            days.push_back({civil::DayNumberOf(year, md[0], static_cast<int>(md[1])), false});
        }
        days.push_back({SecondSaturday(year, 3), true});
        days.push_back({SecondSaturday(year, 9), true});
    }
    std::sort(days.begin(), days.end(),
              [](const ExceptionDay& a, const ExceptionDay& b) { return a.day < b.day; });
    return days;
}

COleDateTime Time(int hour) {
    COleDateTime t;
    t.SetTime(hour, 0, 0);
    return t;
}

CCalendar& Workload() {
    static CCalendar* set = [] {
        auto* s = new CCalendar;
        s->AddNewCalendar(1, L"W", false);
        for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
            auto day = static_cast<DataCalendar::WeekDay>(d);
            s->SetCalendarShift(1, day, Time(8), Time(12));
            s->SetCalendarShift(1, day, Time(13), Time(17));
        }
        for (const ExceptionDay& e : Holidays()) {
            COleDateTime date(static_cast<double>(e.day));
            if (e.working) {
                s->SetCalendarException(1, date, date, Time(9), Time(13));
            } else {
                s->SetCalendarException(1, date, date, Time(0), Time(0));
            }
        }
        return s;
    }();
    return *set;
}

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
        List<COleDateTime> times;
        set.GetCalendarTimeList(1, from, to, times);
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
    static const std::vector<ExceptionDay> exceptions = Holidays();
    struct Span {
        double from, to;
    };
    const std::vector<Span> office = {{8 / 24.0, 12 / 24.0}, {13 / 24.0, 17 / 24.0}};
    const std::vector<Span> saturdayWork = {{9 / 24.0, 13 / 24.0}};
    const std::vector<Span> none;
    const std::vector<Span>* week[7] = {&none, &office, &office, &office, &office, &office, &none};
    const std::int64_t first =
        civil::DayNumberOf(q.fromYear, static_cast<unsigned>(q.fromMonth), q.fromDay);
    const std::int64_t last =
        civil::DayNumberOf(q.toYear, static_cast<unsigned>(q.toMonth), q.toDay);
    for (auto _ : state) {
        std::list<double> times;
        auto next =
            std::lower_bound(exceptions.begin(), exceptions.end(), first,
                             [](const ExceptionDay& e, std::int64_t d) { return e.day < d; });
        unsigned weekday = civil::WeekdayOf(first);
        for (std::int64_t day = first; day < last; ++day) {
            const std::vector<Span>* spans = week[weekday];
            if (next != exceptions.end() && next->day == day) {
                spans = next->working ? &saturdayWork : &none;
                ++next;
            }
            auto base = static_cast<double>(day);
            for (const Span& s : *spans) {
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

void Queries(benchmark::internal::Benchmark* b) {
    b->ArgName("query")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
}

}  // namespace

BENCHMARK(BM_GetCalendarTimeList)->Apply(Queries);
BENCHMARK(BM_PlainLoop)->Apply(Queries);

BENCHMARK_MAIN();

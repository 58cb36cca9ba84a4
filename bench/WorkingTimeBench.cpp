// The scheduling queries against the obvious way to answer them, walking GetCalendarTimeList,
// in the same run, on workload W (12 exceptions a year) and E (about 250), bench/Workloads.h:
// - GetWorkingTime over a week, a year and a hundred years, against summing the list;
// - AddWorkingTime of 8 h, 2,000 h and 200,000 h from Monday 3 January 2000 08:00, against
//   listing a month at a time and counting until the work is done;
// - GetWorkingIntervals over a hundred years, against the time-list benchmark's plain loop
//   writing into a std::vector (of pairs of doubles, and of the pairs of dates it returns).
// - the first query after an edit of a calendar with 26,840 exceptions of 3 distinct shift
//   lists (the index is built again), against reading every exception once.
// Both sides check their answers. Elsewhere the index is built before the timing starts (it is
// built once per change of a calendar).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/Workloads.h"
#include "platform/CivilDay.h"
#include "service/Calendar.h"

namespace workcal {

namespace {

CCalendar& WorkloadOf(int w) {
    return w == 0 ? Workload() : EveryDayWorkload();
}

const COleDateTime kFrom(2000, 1, 3, 8, 0, 0);  // a Monday
const COleDateTime kTo[] = {COleDateTime(2000, 1, 10, 8, 0, 0), COleDateTime(2001, 1, 3, 8, 0, 0),
                            COleDateTime(2100, 1, 3, 8, 0, 0)};
const double kWorkHours[] = {8, 2000, 200000};

void Check(const char* what, double got, double expected) {
    if (std::fabs(got - expected) > 1e-6) {
        std::fprintf(stderr, "%s: %.9f, expected %.9f\n", what, got, expected);
        std::abort();
    }
}

double ListedDays(CCalendar& set, const COleDateTime& from, const COleDateTime& to) {
    List<COleDateTime> times;
    set.GetCalendarTimeList(1, from, to, times);
    double days = 0.0;
    for (auto* n = times.Head(); n != nullptr && n->m_next != nullptr; n = n->m_next->m_next) {
        days += n->m_next->m_value.m_dt - n->m_value.m_dt;
    }
    return days;
}

void BM_GetWorkingTime(benchmark::State& state) {
    CCalendar& set = WorkloadOf(static_cast<int>(state.range(0)));
    const COleDateTime& to = kTo[state.range(1)];
    const double expected = ListedDays(set, kFrom, to);
    Check("GetWorkingTime", set.GetWorkingTime(1, kFrom, to).m_span, expected);
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.GetWorkingTime(1, kFrom, to));
    }
}

void BM_SumOfTheList(benchmark::State& state) {
    CCalendar& set = WorkloadOf(static_cast<int>(state.range(0)));
    const COleDateTime& to = kTo[state.range(1)];
    Check("sum of the list", ListedDays(set, kFrom, to), set.GetWorkingTime(1, kFrom, to).m_span);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ListedDays(set, kFrom, to));
    }
}

// Lists a month at a time from `start` until `work` days of working time have passed.
COleDateTime FinishByListing(CCalendar& set, COleDateTime start, double work) {
    const COleDateTimeSpan month(30.0);
    for (;;) {
        const COleDateTime end = start + month;
        List<COleDateTime> times;
        set.GetCalendarTimeList(1, start, end, times);
        for (auto* n = times.Head(); n != nullptr && n->m_next != nullptr; n = n->m_next->m_next) {
            const double length = n->m_next->m_value.m_dt - n->m_value.m_dt;
            if (length >= work) {
                return COleDateTime(n->m_value.m_dt + work);
            }
            work -= length;
        }
        start = end;
    }
}

void BM_AddWorkingTime(benchmark::State& state) {
    CCalendar& set = WorkloadOf(static_cast<int>(state.range(0)));
    const COleDateTimeSpan work(kWorkHours[state.range(1)] / 24.0);
    Check("AddWorkingTime", set.AddWorkingTime(1, kFrom, work).m_dt,
          FinishByListing(set, kFrom, work.m_span).m_dt);
    for (auto _ : state) {
        benchmark::DoNotOptimize(set.AddWorkingTime(1, kFrom, work));
    }
}

void BM_FinishByListing(benchmark::State& state) {
    CCalendar& set = WorkloadOf(static_cast<int>(state.range(0)));
    const double work = kWorkHours[state.range(1)] / 24.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FinishByListing(set, kFrom, work));
    }
}

const COleDateTime kCentury(2000, 1, 1, 0, 0, 0);
const COleDateTime kCenturyEnd(2100, 1, 1, 0, 0, 0);

void BM_GetWorkingIntervals(benchmark::State& state) {
    CCalendar& set = WorkloadOf(static_cast<int>(state.range(0)));
    std::vector<WorkingInterval> intervals;
    for (auto _ : state) {
        set.GetWorkingIntervals(1, kCentury, kCenturyEnd, intervals);
        if (intervals.size() != 50944) {
            std::fprintf(stderr, "GetWorkingIntervals: %zu intervals\n", intervals.size());
            std::abort();
        }
        benchmark::DoNotOptimize(intervals.data());
    }
    state.SetItemsProcessed(state.iterations() * 50944);
}

// The time-list benchmark's baseline, into a vector: day numbers, a 7-entry weekday table and
// the sorted exceptions walked alongside. Argument 0 writes pairs of doubles, 1 the pairs of
// dates that GetWorkingIntervals writes (twice the bytes).
template <typename Interval>
void PlainVectorLoop(benchmark::State& state) {
    static const std::vector<ExceptionDay> exceptions = Holidays();
    struct Span {
        double from, to;
    };
    const std::vector<Span> office = {{8 / 24.0, 12 / 24.0}, {13 / 24.0, 17 / 24.0}};
    const std::vector<Span> saturdayWork = {{9 / 24.0, 13 / 24.0}};
    const std::vector<Span> none;
    const std::vector<Span>* week[7] = {&none, &office, &office, &office, &office, &office, &none};
    const std::int64_t first = civil::DayNumberOf(2000, 1, 1);
    const std::int64_t last = civil::DayNumberOf(2100, 1, 1);
    std::vector<Interval> intervals;
    for (auto _ : state) {
        intervals.clear();
        auto next = exceptions.begin();
        unsigned weekday = civil::WeekdayOf(first);
        for (std::int64_t day = first; day < last; ++day) {
            const std::vector<Span>* spans = week[weekday];
            if (next != exceptions.end() && next->day == day) {
                spans = next->working ? &saturdayWork : &none;
                ++next;
            }
            const auto base = static_cast<double>(day);
            for (const Span& s : *spans) {
                intervals.push_back({base + s.from, base + s.to});
            }
            weekday = weekday == 6 ? 0 : weekday + 1;
        }
        if (intervals.size() != 50944) {
            std::fprintf(stderr, "plain loop: %zu intervals\n", intervals.size());
            std::abort();
        }
        benchmark::DoNotOptimize(intervals.data());
    }
    state.SetItemsProcessed(state.iterations() * 50944);
}

void BM_PlainVectorLoop(benchmark::State& state) {
    if (state.range(0) == 0) {
        PlainVectorLoop<std::pair<double, double>>(state);
    } else {
        PlainVectorLoop<WorkingInterval>(state);
    }
}

// A calendar with 26,840 exceptions of 3 distinct shift lists (07:00-11:00 and 12:00-16:00,
// 09:00-13:00, none), one on every date from 1 January 2000 on, in turn.
CCalendar& ManyExceptions() {
    static CCalendar* set = [] {
        auto* s = new CCalendar;
        s->AddNewCalendar(1, L"Many exceptions", false);
        for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
            s->SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), Time(8), Time(12));
            s->SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), Time(13), Time(17));
        }
        const std::int64_t first = civil::DayNumberOf(2000, 1, 1);
        for (std::int64_t i = 0; i < 26840; ++i) {
            const COleDateTime date(static_cast<double>(first + i));
            switch (i % 3) {
                case 0:
                    s->SetCalendarException(1, date, date, Time(7), Time(11));
                    s->SetCalendarException(1, date, date, Time(12), Time(16));
                    break;
                case 1:
                    s->SetCalendarException(1, date, date, Time(9), Time(13));
                    break;
                default:
                    s->SetCalendarException(1, date, date, Time(0), Time(0));
                    break;
            }
        }
        return s;
    }();
    return *set;
}

// An edit (a date's exception given another list, which marks the index stale) and the first
// query after it, which builds the index again.
void BM_FirstQueryAfterAnEdit(benchmark::State& state) {
    CCalendar& set = ManyExceptions();
    const COleDateTime date(2040, 6, 1, 0, 0, 0);
    const COleDateTime from(2026, 1, 1, 0, 0, 0);
    const COleDateTime to(2027, 1, 1, 0, 0, 0);
    bool holiday = false;
    for (auto _ : state) {
        CMultiWorkShift& shifts = set.Calendar(1).Exception(date);
        shifts = CMultiWorkShift();
        if (holiday) {
            shifts.Add(Time(9), Time(13));
        }
        holiday = !holiday;
        benchmark::DoNotOptimize(set.GetWorkingTime(1, from, to));
    }
}

// The baseline: reading every exception of the calendar once, the least a rebuild must do.
void BM_ReadEveryException(benchmark::State& state) {
    const CSingleCalendar& calendar = *ManyExceptions().FindCalendar(1);
    for (auto _ : state) {
        std::int64_t shifts = 0;
        calendar.Exceptions().ForEach([&](const COleDateTime& date, const CMultiWorkShift& list) {
            shifts += list.Number() + (date.m_dt > 0.0 ? 1 : 0);
        });
        benchmark::DoNotOptimize(shifts);
    }
}

void Horizons(benchmark::internal::Benchmark* b) {
    b->ArgNames({"workload", "horizon"})->Unit(benchmark::kMicrosecond);
    for (int w = 0; w < 2; ++w) {
        for (int h = 0; h < 3; ++h) {
            b->Args({w, h});
        }
    }
}

}  // namespace

BENCHMARK(BM_GetWorkingTime)->Apply(Horizons);
BENCHMARK(BM_SumOfTheList)->Apply(Horizons);
BENCHMARK(BM_AddWorkingTime)->Apply(Horizons);
BENCHMARK(BM_FinishByListing)->Apply(Horizons);
BENCHMARK(BM_GetWorkingIntervals)
    ->ArgName("workload")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstQueryAfterAnEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadEveryException)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVectorLoop)->ArgName("dates")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();

// Crews (service/Crew.h) against the walks they are made of and against the obvious way to
// combine them, in the same run:
// - the common intervals of 200 calendars over a year (at least 1, 100 and 200 of them), against
//   the 200 single walks into vectors, and against a plain k-way sweep: those 200 walks, then a
//   heap that merges their intervals' ends and counts the calendars at work;
// - the common intervals of 2 calendars over 100 years (at least 1 and 2), office hours and
//   nights, against the two single walks and the plain sweep of the two;
// - the finish of 2,000 h of a 10-calendar crew (all 10, and at least 5), from a crew that kept
//   its working time from the last call (warm), from a new crew (cold) and after a change of the
//   set (every index rebuilt), against one calendar's finish of the same work (AddWorkingTime),
//   warm and after a change.
// Each side checks its answer against another. The calendars' indexes are built before the
// timing starts, as they are once per change of a calendar.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <queue>
#include <random>
#include <vector>

#include "bench/Workloads.h"
#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "service/Calendar.h"
#include "service/Crew.h"

namespace workcal {

namespace {

constexpr int kCalendars = 200;
// The pairs over a century: office hours (ids 1 and 2) and nights (ids 201 and 202).
constexpr int kNightPair = 201;

// 200 calendars of a plant, two shifts of four hours on working days, starting from 06:00 to
// 09:00 (a quarter hour apart in turn), the plant's holidays (bench/Workloads.h, 2000-2100),
// and ten days of leave in 2026 of each one's own. Calendars 201 and 202 work nights: 22:00 to
// 06:00 from Monday to Friday, and every evening 20:00 to 02:00, with the same holidays.
CCalendar& Plant() {
    static CCalendar* set = [] {
        auto* s = new CCalendar;
        std::mt19937 rng(2026);
        const std::vector<ExceptionDay> holidays = Holidays();
        auto off = [s](int id, std::int64_t day) {
            const COleDateTime date(static_cast<double>(day));
            s->SetCalendarException(id, date, date, Time(0), Time(0));
        };
        for (int id = 1; id <= kCalendars; ++id) {
            s->AddNewCalendar(id, L"worker", false);
            const int quarter = (id - 1) % 13;
            const COleDateTime start = Time(6) + COleDateTimeSpan(0, 0, 15 * quarter, 0);
            for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
                const auto day = static_cast<DataCalendar::WeekDay>(d);
                s->SetCalendarShift(id, day, start, start + COleDateTimeSpan(0, 4, 0, 0));
                s->SetCalendarShift(id, day, start + COleDateTimeSpan(0, 5, 0, 0),
                                    start + COleDateTimeSpan(0, 9, 0, 0));
            }
            for (const ExceptionDay& h : holidays) {
                if (!h.working) {
                    off(id, h.day);
                }
            }
            for (int leave = 0; leave < 10; ++leave) {
                off(id, civil::DayNumberOf(2026, 1, 1) + static_cast<std::int64_t>(rng() % 365));
            }
        }
        for (int id = kNightPair; id <= kNightPair + 1; ++id) {
            s->AddNewCalendar(id, L"night", false);
            for (int d = DataCalendar::Sunday; d <= DataCalendar::Saturday; ++d) {
                const auto day = static_cast<DataCalendar::WeekDay>(d);
                if (id == kNightPair) {
                    if (d != DataCalendar::Sunday && d != DataCalendar::Monday) {
                        s->SetCalendarShift(id, day, Time(0), Time(6));
                    }
                    if (d != DataCalendar::Saturday && d != DataCalendar::Sunday) {
                        s->SetCalendarShift(id, day, Time(22), Time(0));
                    }
                } else {
                    s->SetCalendarShift(id, day, Time(0), Time(2));
                    s->SetCalendarShift(id, day, Time(20), Time(0));
                }
            }
            for (const ExceptionDay& h : holidays) {
                if (!h.working) {
                    off(id, h.day);
                }
            }
        }
        // Build every index before anything is timed.
        for (int id = 1; id <= kNightPair + 1; ++id) {
            s->GetWorkingTime(id, COleDateTime(2026, 1, 1, 0, 0, 0),
                              COleDateTime(2026, 1, 2, 0, 0, 0));
        }
        return s;
    }();
    return *set;
}

std::vector<int> Ids(int first, int count) {
    std::vector<int> ids;
    for (int i = 0; i < count; ++i) {
        ids.push_back(first + i);
    }
    return ids;
}

const COleDateTime kYear(2026, 1, 1, 0, 0, 0);
const COleDateTime kYearEnd(2027, 1, 1, 0, 0, 0);
const COleDateTime kCentury(2000, 1, 1, 0, 0, 0);
const COleDateTime kCenturyEnd(2100, 1, 1, 0, 0, 0);

// The plain k-way sweep: each calendar's intervals (its walk into a vector), then a heap of the
// lists' next ends, the calendars at work counted from end to end.
void PlainSweep(CCalendar& set, const std::vector<int>& ids, size_t atLeast,
                const COleDateTime& from, const COleDateTime& to,
                std::vector<std::vector<WorkingInterval>>& lists, std::vector<CrewInterval>& out) {
    lists.resize(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
        set.GetWorkingIntervals(ids[i], from, to, lists[i]);
    }
    struct Next {
        std::int64_t at;
        bool start;
        size_t list;
        size_t index;
        bool operator>(const Next& o) const { return at > o.at || (at == o.at && start > o.start); }
    };
    auto secondsOf = [](const COleDateTime& t) { return *EpochSecondsOfOleDate(t); };
    std::priority_queue<Next, std::vector<Next>, std::greater<Next>> heap;
    for (size_t i = 0; i < lists.size(); ++i) {
        if (!lists[i].empty()) {
            heap.push({secondsOf(lists[i][0].start), true, i, 0});
        }
    }
    out.clear();
    size_t working = 0;
    while (!heap.empty()) {
        const std::int64_t at = heap.top().at;
        const bool was = working >= atLeast;
        while (!heap.empty() && heap.top().at == at) {
            const Next n = heap.top();
            heap.pop();
            const std::vector<WorkingInterval>& list = lists[n.list];
            if (n.start) {
                ++working;
                heap.push({secondsOf(list[n.index].end), false, n.list, n.index});
            } else {
                --working;
                if (n.index + 1 < list.size()) {
                    heap.push({secondsOf(list[n.index + 1].start), true, n.list, n.index + 1});
                }
            }
        }
        if (!was && working >= atLeast) {
            out.push_back({at, at});
        } else if (was && working < atLeast) {
            out.back().end = at;
        }
    }
}

void CheckSame(const std::vector<WorkingInterval>& crew, const std::vector<CrewInterval>& plain) {
    bool same = crew.size() == plain.size();
    for (size_t i = 0; same && i < crew.size(); ++i) {
        same = *EpochSecondsOfOleDate(crew[i].start) == plain[i].start &&
               *EpochSecondsOfOleDate(crew[i].end) == plain[i].end;
    }
    if (!same) {
        std::fprintf(stderr, "the crew's %zu intervals differ from the plain sweep's %zu\n",
                     crew.size(), plain.size());
        std::abort();
    }
}

// Arguments: the first id, the number of calendars, K, period (0: a year, 1: a century).
void BM_CrewIntervals(benchmark::State& state) {
    CCalendar& set = Plant();
    const std::vector<int> ids =
        Ids(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const CCrew crew(set, ids, static_cast<int>(state.range(2)));
    const COleDateTime& from = state.range(3) == 0 ? kYear : kCentury;
    const COleDateTime& to = state.range(3) == 0 ? kYearEnd : kCenturyEnd;
    std::vector<WorkingInterval> intervals;
    {
        std::vector<std::vector<WorkingInterval>> lists;
        std::vector<CrewInterval> plain;
        PlainSweep(set, ids, static_cast<size_t>(state.range(2)), from, to, lists, plain);
        crew.GetWorkingIntervals(from, to, intervals);
        CheckSame(intervals, plain);
    }
    for (auto _ : state) {
        crew.GetWorkingIntervals(from, to, intervals);
        benchmark::DoNotOptimize(intervals.data());
    }
    state.counters["intervals"] = static_cast<double>(intervals.size());
}

void BM_SingleWalks(benchmark::State& state) {
    CCalendar& set = Plant();
    const std::vector<int> ids =
        Ids(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const COleDateTime& from = state.range(3) == 0 ? kYear : kCentury;
    const COleDateTime& to = state.range(3) == 0 ? kYearEnd : kCenturyEnd;
    std::vector<std::vector<WorkingInterval>> lists(ids.size());
    for (auto _ : state) {
        for (size_t i = 0; i < ids.size(); ++i) {
            set.GetWorkingIntervals(ids[i], from, to, lists[i]);
            benchmark::DoNotOptimize(lists[i].data());
        }
    }
}

void BM_PlainSweep(benchmark::State& state) {
    CCalendar& set = Plant();
    const std::vector<int> ids =
        Ids(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const COleDateTime& from = state.range(3) == 0 ? kYear : kCentury;
    const COleDateTime& to = state.range(3) == 0 ? kYearEnd : kCenturyEnd;
    std::vector<std::vector<WorkingInterval>> lists;
    std::vector<CrewInterval> out;
    for (auto _ : state) {
        PlainSweep(set, ids, static_cast<size_t>(state.range(2)), from, to, lists, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void IntervalArguments(benchmark::internal::Benchmark* b) {
    for (const int k : {1, 100, 200}) {
        b->Args({1, kCalendars, k, 0});
    }
    for (const int first : {1, kNightPair}) {
        for (const int k : {1, 2}) {
            b->Args({first, 2, k, 1});
        }
    }
    b->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_CrewIntervals)->Apply(IntervalArguments);
BENCHMARK(BM_SingleWalks)->Apply(IntervalArguments);
BENCHMARK(BM_PlainSweep)->Apply(IntervalArguments);

const COleDateTime kStart(2026, 1, 5, 8, 0, 0);  // a Monday
const COleDateTimeSpan kWork(2000.0 / 24);

// How a finish is asked: of what was kept by the last query (warm: a crew's working time, a
// calendar's index), of a new crew (cold: the calendars' indexes kept), or after a change of the
// set, which drops every index and every crew's working time (each iteration marks the set
// changed, untimed, and the query rebuilds what it needs).
enum FinishMode { kCold = 0, kWarm = 1, kAfterAChange = 2 };

// Arguments: K (of the crew of calendars 1 to 10), the mode.
void BM_CrewFinish(benchmark::State& state) {
    CCalendar& set = Plant();
    const auto atLeast = static_cast<int>(state.range(0));
    const CCrew kept(set, Ids(1, 10), atLeast);
    const COleDateTime expected = kept.AddWorkingTime(kStart, kWork);
    if (std::fabs(kept.GetWorkingTime(kStart, expected).GetTotalHours() - 2000) > 1e-6) {
        std::fprintf(stderr, "the crew's finish is not 2,000 h away\n");
        std::abort();
    }
    for (auto _ : state) {
        if (state.range(1) == kWarm) {
            benchmark::DoNotOptimize(kept.AddWorkingTime(kStart, kWork));
            continue;
        }
        if (state.range(1) == kAfterAChange) {
            state.PauseTiming();
            set.MarkCalendarsChanged();
            state.ResumeTiming();
        }
        const CCrew crew(set, Ids(1, 10), atLeast);
        benchmark::DoNotOptimize(crew.AddWorkingTime(kStart, kWork));
    }
}
BENCHMARK(BM_CrewFinish)
    ->Args({10, kWarm})
    ->Args({5, kWarm})
    ->Args({10, kCold})
    ->Args({5, kCold})
    ->Args({10, kAfterAChange})
    ->Args({5, kAfterAChange})
    ->Unit(benchmark::kMicrosecond);

// Argument: the mode (warm, or after a change).
void BM_OneCalendarsFinish(benchmark::State& state) {
    CCalendar& set = Plant();
    for (auto _ : state) {
        if (state.range(0) == kAfterAChange) {
            state.PauseTiming();
            set.MarkCalendarsChanged();
            state.ResumeTiming();
        }
        benchmark::DoNotOptimize(set.AddWorkingTime(1, kStart, kWork));
    }
}
BENCHMARK(BM_OneCalendarsFinish)->Arg(kWarm)->Arg(kAfterAChange)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();

// CInstantSink: what receives a calendar's working intervals as instants, one at a time, through
// CCalendar::WalkWorkingIntervals(id, sys_seconds, sys_seconds, sink) (service/Calendar.h).
//
// An instant is a whole second since 1970-01-01T00:00:00Z (std::chrono::sys_seconds). For a
// zoned calendar the walk turns each date's wall-clock shifts into instants by the calendar's
// zone; for a floating one the same seconds count its wall-clock time, as if its zone were UTC.
//
// The walk gives the intervals in ascending order, each cut to the period, none overlapping
// another: Add for a new interval, Extend when the next one starts where the last one ends (work
// across midnight, across a switch of the clocks), which makes the last interval end later. So a
// sink that writes intervals out holds back the last one until the next Add (or the end of the
// walk). Where weeks in a row have exactly the same intervals (a calendar's weekly pattern
// between its exceptions, between two switches of its zone), they come at once as a run
// (AddRun); what a run holds never touches what came before it.
#pragma once

#include <chrono>
#include <cstdint>

namespace workcal {

// A working interval [start, end) in instants.
struct InstantInterval {
    std::chrono::sys_seconds start;
    std::chrono::sys_seconds end;

    bool operator==(const InstantInterval&) const = default;
};

// An interval of a run: seconds from the run's origin, start < end.
struct InstantSpan {
    std::int64_t start;
    std::int64_t end;
};

// Intervals given `weeks` times, a week (604,800 s) apart: week w (from 0) holds
// [origin + w weeks + spans[i].start, origin + w weeks + spans[i].end) for i in 0..count, in
// this order; none touches the one before it, across the weeks too.
struct InstantRun {
    static constexpr std::int64_t kWeek = 7 * 86400;

    std::chrono::sys_seconds origin;
    std::int64_t weeks;  // at least 1
    const InstantSpan* spans;
    int count;  // at least 1

    std::chrono::sys_seconds Start(std::int64_t week, int i) const {
        return origin + std::chrono::seconds{week * kWeek + spans[i].start};
    }
    std::chrono::sys_seconds End(std::int64_t week, int i) const {
        return origin + std::chrono::seconds{week * kWeek + spans[i].end};
    }
};

class CInstantSink {
public:
    virtual ~CInstantSink() = default;

    // A new interval, from `start` to `end` (start earlier than end), later than the last one
    // and not touching it.
    virtual void Add(std::chrono::sys_seconds start, std::chrono::sys_seconds end) = 0;
    // The last interval given now ends at `end`, later than before.
    virtual void Extend(std::chrono::sys_seconds end) = 0;
    // The intervals of `run`, week after week, as if each came through Add; the last of them may
    // still be extended. This one adds them one by one.
    virtual void AddRun(const InstantRun& run);
};

}  // namespace workcal

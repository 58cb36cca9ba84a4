// CIntervalSink: what receives a calendar's working intervals as the walk finds them, one at a
// time, through CCalendar::WalkWorkingIntervals (GetCalendarTimeList and GetWorkingIntervals are
// two sinks of the library's own). Nothing of the period is held: a sink keeps, writes or sums
// what it is given.
//
// The walk gives the intervals in the order of GetCalendarTimeList, date by date, each cut to the
// period: Add for a new interval, Extend when the next one starts where the last one ends (work
// across midnight, shifts that touch), which makes the last interval end later. So a sink that
// writes intervals out holds back the last one until the next Add (or the end of the walk).
// Most intervals come in runs (AddRun): those of a few dates at once, and where weeks in a row
// have exactly the same intervals (a calendar's weekly pattern between its exceptions), those of
// all the weeks at once.
//
// Every moment comes with the date and the second of the day it stands for, so that a sink can
// write or count it without converting the day count back.
#pragma once

#include <cstdint>

namespace workcal {

// A moment of a working interval.
struct IntervalMoment {
    double dayCount;   // the moment as GetCalendarTimeList gives it, to the last bit
    std::int64_t day;  // the date it falls on: days since 30 December 1899 (day 0)
    int second;        // the second of that date, 0..86399, rounded as a date's fields are
};

// A moment as an offset from a date: date + offset is its day count, exactly, for the dates the
// walk places it for, and it falls on date + days at `second`.
struct PlacedMoment {
    double offset;
    int days;
    int second;
};

// The moment that `placed` stands for from `date`.
inline IntervalMoment MomentAt(std::int64_t date, const PlacedMoment& placed) {
    return {static_cast<double>(date) + placed.offset, date + placed.days, placed.second};
}

struct PlacedInterval {
    PlacedMoment start;
    PlacedMoment end;
};

// Intervals in a row, placed from a first date, given `weeks` times a week apart: week w (from
// 0) holds intervals[0..count) placed from firstDay + 7 w. A run of one week holds the intervals
// of a few dates in a row (not always seven); a run of many, the weeks of a calendar's weekly
// pattern between its exceptions, which repeat exactly. The intervals are in walk order, and
// none touches the one before it, across the weeks too. Where the pattern's work goes on across
// the week's end (nights every evening), each week's last interval is joined to the next week's
// first and so ends in the week after (up to eight days from the week's first date): the run
// then holds each week from its second interval on, the first week's first interval having come
// before it.
struct IntervalRun {
    std::int64_t firstDay;
    std::int64_t weeks;  // at least 1
    const PlacedInterval* intervals;
    int count;  // at least 1

    IntervalMoment Start(std::int64_t week, int i) const {
        return MomentAt(firstDay + 7 * week, intervals[i].start);
    }
    IntervalMoment End(std::int64_t week, int i) const {
        return MomentAt(firstDay + 7 * week, intervals[i].end);
    }
};

class CIntervalSink {
public:
    virtual ~CIntervalSink() = default;

    // A new interval, from `start` to `end` (start earlier than end).
    virtual void Add(const IntervalMoment& start, const IntervalMoment& end) = 0;
    // The last interval given now ends at `end`, later than before.
    virtual void Extend(const IntervalMoment& end) = 0;
    // The intervals of `run`, week after week, as if each came through Add; the last of them may
    // still be extended. This one adds them one by one.
    virtual void AddRun(const IntervalRun& run);
};

}  // namespace workcal

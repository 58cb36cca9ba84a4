// The one walk of a calendar's working intervals inside a period, which the working-time list,
// the intervals into an array and `workcal times` share (internal to the library; not
// installed: callers reach it through CCalendar::WalkWorkingIntervals and a CIntervalSink).
//
// Date by date from the date of `from`, each date's shift list (its exception's, else its
// weekday's) becomes intervals: the date plus each shift's start and end, in whole seconds, as
// the platform builds a date from fields; a shift that ends at midnight ends at 00:00 of the next
// date. Each interval is cut to from..to and given to the sink only when something of it is
// left; one that starts where the last one ended (equal as the system compares times: less than
// half a second apart) extends it instead, which joins work across midnight. The walk ends at the
// last date that the period reaches (see VisitedDays), and at the last date of the platform's
// range at the latest.
//
// Only the first and the last date can be cut: every date between them lies wholly inside the
// period. Their intervals come placed (service/IntervalPlacement.h), and whole weeks between
// exceptions go to the sink as runs. The walk reads the calendar's index only, so walks may run
// side by side. A short period of whole dates into an array (GetWorkingIntervals) has a short
// way, WholeDatesInto, that gives the same intervals without a sink (its placing is with the
// other speed-ups, service/IntervalPlacement.h).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/OleDateTime.h"
#include "service/WorkingIntervalSink.h"

namespace workcal {

class CWorkingTimeIndex;
struct WorkingInterval;

namespace worktime {

// The dates a walk over from..to visits, as day numbers: the date of `from` (rounded to the
// second) when `from` is at or before `to`, then every further date whose 00:00:01 is at or
// before `to`, up to 31 December 9999. Nothing when either end is not a valid date.
struct DayRange {
    std::int64_t first;
    std::int64_t last;  // first <= last
};
std::optional<DayRange> VisitedDays(const COleDateTime& from, const COleDateTime& to);

// Gives the sink the working intervals of the calendar of `index` in from..to. `joinTo` is the
// end of an interval that the sink already holds (a day count; NaN when none): a first interval
// that starts there extends it.
// The second form is for the dates `days` that VisitedDays(from, to) gave.
void WalkIntervals(const CWorkingTimeIndex& index, const DayRange& days, const COleDateTime& from,
                   const COleDateTime& to, double joinTo, CIntervalSink& sink);
inline void WalkIntervals(const CWorkingTimeIndex& index, const COleDateTime& from,
                          const COleDateTime& to, double joinTo, CIntervalSink& sink) {
    if (const std::optional<DayRange> days = VisitedDays(from, to)) {
        WalkIntervals(index, *days, from, to, joinTo, sink);
    }
}

// The short way of GetWorkingIntervals, for a few dates that the period covers wholly (from at
// or before the first one's 00:00, to at or after the last one's end): the very intervals that
// the walk gives into an empty array, written into `intervals` from its first element on, which
// ends up holding them and nothing else. False, with `intervals` untouched, for other periods,
// which the walk is for. `days` are VisitedDays(from, to). A call into the sink for each
// interval, and placing them in runs, cost several times what writing them does on a week.
bool WholeDatesInto(const CWorkingTimeIndex& index, const DayRange& days, const COleDateTime& from,
                    const COleDateTime& to, std::vector<WorkingInterval>& intervals);

}  // namespace worktime

}  // namespace workcal

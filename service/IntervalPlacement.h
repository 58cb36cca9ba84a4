// The speed-ups of the working-interval walk (internal to the library; not installed): a shift
// list's intervals on a date that nothing cuts, found once per list, and whole weeks of them
// placed once for many weeks, each moment of a week then one addition to the week's first date.
//
// Why one addition gives the very moment that the platform builds from fields. A date's moment
// at h:m:s is ((date + h/24) + m/1440) + s/86400, rounded at each step (before the epoch
// ((date - h/24) - m/1440) - s/86400, the same sum negated, as rounding to nearest is
// symmetric). Take the dates whose magnitude lies in one binade [2^k, 2^(k+1)): there every
// double is a multiple of u = 2^(k-52), and so is the date; each partial sum stays in the
// binade (the fields add up to less than a day), where adding x to a multiple d of u rounds to
// d + (x rounded to a multiple of u), ties to even going the same way for every d because d / u
// is even (the date is whole and u at most 1/2). So the rounding does not depend on the date:
// the moment is date + o, with o the moment of the binade's first date less that date, exact.
// For a week of seven dates in one binade of magnitude 8 or more, with first date F, the moment
// of date F + j is F + (j + o); j + o is a multiple of u below 8 in magnitude, so exact, and so
// is F + (j + o), the moment itself. A shift that ends at midnight ends at a whole date.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "service/SplitShift.h"
#include "service/WorkingIntervalSink.h"

namespace workcal {

class CWorkingTimeIndex;
struct WorkingInterval;

namespace worktime {

// A working interval of a date that nothing cuts, by the fields of its ends.
struct DayInterval {
    TimeParts start;
    TimeParts end;        // kNoTime when it ends at midnight
    bool endsAtMidnight;  // it ends at 00:00 of the next date

    // The moments on date `day`, by the one moment formula.
    IntervalMoment StartOn(std::int64_t day) const {
        return {MomentOf(day, start), day, start.secondOfDay};
    }
    IntervalMoment EndOn(std::int64_t day) const {
        const std::int64_t date = endsAtMidnight ? day + 1 : day;
        return {MomentOf(date, end), date, end.secondOfDay};
    }
    // It starts at 00:00, where the work of the date before may end.
    bool StartsTheDate() const { return start.secondOfDay == 0; }
};

// Appends to `out` the intervals that shifts[0..count) give on a date that nothing cuts: each
// that starts before it ends, one that starts where the one before it ends joined to it (as
// the walk joins them: the same second, not at midnight), so that only the first can still
// join an interval of the date before.
void PlaceShifts(const SplitShift* shifts, int count, std::vector<DayInterval>& out);

// A date's intervals, from its distinct list's.
struct DayIntervals {
    const DayInterval* intervals;
    int count;

    // Interval i may join the last interval of the date before: it is the first, and starts at
    // 00:00 (PlaceShifts joined every other one that touches to the one before it).
    bool MayJoinTheDateBefore(int i) const { return i == 0 && intervals[0].StartsTheDate(); }
};

// The one test of the join: two moments of a walk touch, and so the interval that starts at the
// second extends the one that ends at the first, when they are equal as the system compares
// times (within half a second).
inline bool Touch(double a, double b) {
    return std::fabs(a - b) < kHalfSecond;
}

// Dates of one sign whose magnitude lies in one binade, or date 0.
struct DayClass {
    std::int64_t first;  // its first and last date
    std::int64_t last;
    std::int64_t anchor;  // the date the offsets are taken from: the magnitude 2^k, signed

    // Whole weeks of its dates can be placed once (see above).
    bool HoldsWeeks() const { return anchor >= 8 || anchor <= -8; }
};
DayClass ClassOf(std::int64_t day);

// The weeks of one walk: for each weekday that a week may start on, the intervals of seven dates
// in a row from it, placed for the class at hand, joined across midnight as the walk joins them;
// only the first may still join the interval before the week. Each is placed when first asked
// for. A week of more than kWeekCapacity intervals is not placed (the walk goes date by date).
class PlacedWeeks {
public:
    static constexpr int kWeekCapacity = 64;

    // The week from a date of weekday `firstWeekday` of class `c` (HoldsWeeks), its intervals
    // in `count`; null when it holds too many. `weekdays[k]` holds the intervals of weekday k
    // (0 = Sunday), the same in every call.
    const PlacedInterval* Week(const DayIntervals* weekdays, const DayClass& c, int firstWeekday,
                               int& count);
    bool Placed(const DayClass& c, int firstWeekday) const;

private:
    using Intervals = std::array<PlacedInterval, kWeekCapacity>;
    // The intervals of the week in weeks[firstWeekday]; -1 when there are too many.
    static int place(const DayIntervals* weekdays, std::int64_t anchor, int firstWeekday,
                     Intervals& out);

    std::int64_t m_anchor = 0;  // the class the weeks are placed for; 0 while none
    // Made when first asked for (short walks never ask); not on the heap, as a block of this
    // size asked for would make the allocator first sort out every small block freed so far.
    std::optional<std::array<Intervals, 7>> m_weeks;
    int m_count[7] = {};  // of each week's intervals; -1 for too many
    bool m_placed[7] = {};
};

// The intervals of the dates first..last into `intervals`, from its first element on (it ends up
// holding them and nothing else), where every one of these dates lies wholly inside the period
// (the walk's short way for a few dates into an array: no sink, no runs, no placing). They are
// the walk's intervals to the bit: the walk cuts none of these dates and gives each the
// intervals that the index holds for its list, each moment by the one moment formula (MomentOf,
// through StartOn and EndOn; the runs that it places them in give the very same moments, see
// above), and it joins only an interval that MayJoinTheDateBefore to the one before, by Touch;
// nothing to what the array held, which is overwritten. Each is written as the array sink
// writes it: COleDateTime(dayCount).
void PlaceWholeDates(const CWorkingTimeIndex& index, std::int64_t first, std::int64_t last,
                     std::vector<WorkingInterval>& intervals);

}  // namespace worktime

}  // namespace workcal

/*
 * Prepares working intervals for the walk in two stages. PlaceShifts first reduces a shift list to
 * joined intervals of one date, still as times of day. From these, PlacedWeeks builds seven dates
 * at once as offsets from a first date, keeping the weeks of one date class at a time.
 * PlaceWholeDates instead computes the moments of each date directly and writes them to an array.
 * Both join work across midnight by Touch.
 */
#include "service/IntervalPlacement.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/CivilDay.h"
#include "service/Calendar.h"
#include "service/WorkingTimeIndex.h"

namespace workcal {

namespace worktime {

namespace {

// PlaceWholeDates grows an array as the array sink does: to at least this, and by doubling.
constexpr size_t kWholeDatesRoom = 64;

// A moment of a date of the class as an offset from the date (see the header).
PlacedMoment Offset(const TimeParts& t, std::int64_t anchor) {
    // Before the epoch the offset runs downwards: 06:00 on a negative anchor gives -0.25.
    return {MomentOf(anchor, t) - static_cast<double>(anchor), 0, t.secondOfDay};
}

}  // namespace

void PlaceShifts(const SplitShift* shifts, int count, std::vector<DayInterval>& out) {
    const size_t first = out.size();
    for (int i = 0; i < count; ++i) {
        const SplitShift& s = shifts[i];
        if (!s.nonEmpty) {
            continue;
        }
        const DayInterval interval = {s.start, s.endsAtMidnight ? kNoTime : s.end,
                                      s.endsAtMidnight};
        // `first` keeps a shift from joining what `out` held before the call. An end at midnight
        // belongs to the next date, so a 00:00 start on this date must not match it. Shifts
        // 08:00-12:00 and 12:00-16:00 become 08:00-16:00.
        if (out.size() > first && !out.back().endsAtMidnight &&
            out.back().end.secondOfDay == s.start.secondOfDay) {
            out.back().end = interval.end;  // ends later: it starts before it ends
            out.back().endsAtMidnight = interval.endsAtMidnight;
        } else {
            out.push_back(interval);
        }
    }
}

// The highest set bit of the magnitude picks the class: 45000 gives k = 15 and 32768..65535. For
// -5, k = 2 gives -7..-4 with anchor -4, the last date rather than the first.
DayClass ClassOf(std::int64_t day) {
    if (day == 0) {
        return {0, 0, 0};
    }
    const std::int64_t magnitude = day < 0 ? -day : day;
    const int k = static_cast<int>(std::bit_width(static_cast<std::uint64_t>(magnitude))) - 1;
    const std::int64_t low = std::int64_t{1} << k;
    if (day < 0) {
        return {-(2 * low - 1), -low, -low};
    }
    return {low, 2 * low - 1, low};
}

bool PlacedWeeks::Placed(const DayClass& c, int firstWeekday) const {
    return m_anchor == c.anchor && m_placed[firstWeekday];
}

const PlacedInterval* PlacedWeeks::Week(const DayIntervals* weekdays, const DayClass& c,
                                        int firstWeekday, int& count) {
    // Another class makes every kept week stale. The storage is reused, so a pointer returned
    // earlier may then see its intervals overwritten.
    if (m_anchor != c.anchor) {
        m_anchor = c.anchor;
        for (bool& placed : m_placed) {
            placed = false;
        }
    }
    if (!m_weeks) {
        m_weeks.emplace();
    }
    Intervals& week = (*m_weeks)[static_cast<size_t>(firstWeekday)];
    if (!m_placed[firstWeekday]) {
        m_count[firstWeekday] = place(weekdays, m_anchor, firstWeekday, week);
        // Set for a count of -1 too, so an overfull week is not tried again for this class.
        m_placed[firstWeekday] = true;
    }
    count = m_count[firstWeekday];
    return count < 0 ? nullptr : week.data();
}

int PlacedWeeks::place(const DayIntervals* weekdays, std::int64_t anchor, int firstWeekday,
                       Intervals& out) {
    int placed = 0;
    for (int j = 0; j < 7; ++j) {
        const DayIntervals& date = weekdays[(firstWeekday + j) % 7];
        const auto shift = static_cast<double>(j);
        for (int i = 0; i < date.count; ++i) {
            const DayInterval& d = date.intervals[i];
            PlacedMoment start = Offset(d.start, anchor);
            // Midnight is the whole next date, on either side of the epoch: for j = 2 it becomes
            // offset 3.0, days 3.
            PlacedMoment end = d.endsAtMidnight ? PlacedMoment{1.0, 1, 0} : Offset(d.end, anchor);
            start = {shift + start.offset, start.days + j, start.second};
            end = {shift + end.offset, end.days + j, end.second};
            // The rule of MayJoinTheDateBefore, on the interval at hand: asked through the date,
            // the 30-day lists spent 3% more time here.
            if (i == 0 && d.StartsTheDate() && placed > 0 &&
                Touch(out[static_cast<size_t>(placed - 1)].end.offset, start.offset)) {
                out[static_cast<size_t>(placed - 1)].end = end;  // across midnight
            } else if (placed == kWeekCapacity) {
                // Reached only after the join was tried, so a full week can still have its last
                // interval extended.
                return -1;
            } else {
                out[static_cast<size_t>(placed++)] = {start, end};
            }
        }
    }
    return placed;
}

void PlaceWholeDates(const CWorkingTimeIndex& index, std::int64_t first, std::int64_t last,
                     std::vector<WorkingInterval>& intervals) {
    // Starts at the first entry not before `first`; ListOf moves it on, so dates must be asked for
    // in ascending order.
    size_t entry = static_cast<size_t>(
        std::lower_bound(index.EntryDays().begin(), index.EntryDays().end(), first) -
        index.EntryDays().begin());
    size_t used = 0;
    double lastEnd = 0.0;  // of intervals[used - 1]
    int weekday = static_cast<int>(civil::WeekdayOf(first));
    for (std::int64_t day = first; day <= last; ++day) {
        const DayIntervals date = index.ListIntervals(index.ListOf(day, weekday, entry));
        weekday = weekday == 6 ? 0 : weekday + 1;
        int i = 0;
        // `used > 0` keeps old array contents out of the join.
        if (date.count > 0 && used > 0 && date.MayJoinTheDateBefore(0) &&
            Touch(lastEnd, date.intervals[0].StartOn(day).dayCount)) {
            lastEnd = date.intervals[0].EndOn(day).dayCount;  // work across midnight
            intervals[used - 1].end = COleDateTime(lastEnd);
            i = 1;
        }
        // Counts a joined interval too, so a slot may stay spare. From 64 elements, needing 65
        // grows to 128.
        if (intervals.size() < used + static_cast<size_t>(date.count)) {
            intervals.resize(std::max(
                {used + static_cast<size_t>(date.count), 2 * intervals.size(), kWholeDatesRoom}));
        }
        for (; i < date.count; ++i) {
            const DayInterval& d = date.intervals[i];
            lastEnd = d.EndOn(day).dayCount;
            intervals[used++] = {COleDateTime(d.StartOn(day).dayCount), COleDateTime(lastEnd)};
        }
    }
    // Drops the spare room and any older elements past the last one written.
    intervals.resize(used);
}

}  // namespace worktime

}  // namespace workcal

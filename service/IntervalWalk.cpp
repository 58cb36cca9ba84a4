#include "service/IntervalWalk.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/OleAuto.h"
#include "service/IntervalPlacement.h"
#include "service/WorkingTimeIndex.h"

namespace workcal {

namespace worktime {

namespace {

// WholeDatesInto takes periods of fewer dates than this: longer ones go faster in the walk's
// runs of whole weeks, placed once for many.
constexpr std::int64_t kWholeDatesAtMost = 32;

// The date after `dayNumber` is visited when its 00:00:01, reached from `dayNumber` by the
// day step on the continuous scale, is at or before `to`.
bool VisitsDayAfter(std::int64_t dayNumber, const COleDateTime& to) {
    COleDateTime next;
    next.m_dt =
        FromContinuousDays(ToContinuousDays(static_cast<double>(dayNumber)) + kDayAndASecond);
    return next < to || next == to;
}

// A moment of the period's ends, with the date and second its fields give.
IntervalMoment EndOfPeriod(const COleDateTime& t) {
    IntervalMoment m{t.m_dt, 0, 0};
    SplitOleDate(t.m_dt, &m.day, &m.second);
    return m;
}

// The date of a valid day count in range, as its fields give it: the day count truncated,
// unless its time of day rounds up to 24:00, which only one within a second of it can do.
bool DateOf(double dayCount, std::int64_t* day) {
    if (!(dayCount > kOleDateLowerBound && dayCount < kOleDateUpperBound)) {
        return false;
    }
    // Truncated by the conversion, exact in range (std::trunc takes a dozen instructions on the
    // processors that the build aims at, which have no rounding instruction).
    const auto whole = static_cast<std::int64_t>(dayCount);
    if (std::fabs(dayCount - static_cast<double>(whole)) < 1.0 - 1.0 / kSecondsPerDay) {
        *day = whole;
        return true;
    }
    int second = 0;
    return SplitOleDate(dayCount, day, &second);
}

int WeekdayOf(std::int64_t day) {
    return static_cast<int>(civil::WeekdayOf(day));
}

// Date `day` lies wholly inside from..to, so nothing of it is cut (the last date of the range
// always is: a shift there that ends at midnight would end in a year that does not exist).
bool WholeDate(std::int64_t day, const COleDateTime& from, const COleDateTime& to) {
    const auto date = static_cast<double>(day);
    return day < civil::kLastDay && ToContinuousDays(from.m_dt) <= date &&
           date + 1.0 <= ToContinuousDays(to.m_dt);
}

class Walk {
public:
    Walk(const CWorkingTimeIndex& index, const COleDateTime& from, const COleDateTime& to,
         double joinTo, CIntervalSink& sink)
        : m_index(index), m_from(from), m_to(to), m_sink(sink), m_lastEnd(joinTo) {
        for (int k = 0; k < 7; ++k) {
            m_weekdays[k] = index.ListIntervals(index.WeekdayList(k));
        }
    }

    void Run(const DayRange& days) {
        const std::vector<std::int64_t>& entries = m_index.EntryDays();
        m_entry = static_cast<size_t>(std::lower_bound(entries.begin(), entries.end(), days.first) -
                                      entries.begin());
        edgeDate(days.first);
        if (days.last - days.first > 1) {
            inside(days.first + 1, days.last - 1);
        }
        if (days.last > days.first) {
            edgeDate(days.last);
        }
        flush();
    }

private:
    // --- The one join, and how intervals reach the sink ---

    // An interval that starts where the last one ended extends it. `mayJoin` is false where the
    // placement knows that it cannot join an interval of the walk's own (it starts after 00:00,
    // or after another interval of its date); the one that the sink held before the walk may
    // end anywhere.
    bool joins(const IntervalMoment& start, bool mayJoin) const {
        return (mayJoin || !m_given) && Touch(m_lastEnd, start.dayCount);
    }

    // An interval built from its date's fields: it goes to the sink in a run of a few dates,
    // placed from the run's first date, which is exact for dates of one class that holds weeks
    // (service/IntervalPlacement.h).
    void give(const IntervalMoment& start, const IntervalMoment& end, bool mayJoin) {
        if (joins(start, mayJoin)) {
            if (m_batched > 0) {
                m_batch[m_batched - 1].end = placed(end);
            } else {
                m_sink.Extend(end);
            }
        } else {
            if (m_batched == kBatch || (m_batched > 0 && (start.day < m_batchClass.first ||
                                                          start.day > m_batchClass.last))) {
                flush();
            }
            if (m_batched == 0) {
                m_batchClass = ClassOf(start.day);
                m_batchDay = start.day;
            }
            if (m_batchClass.HoldsWeeks()) {
                m_batch[m_batched++] = {placed(start), placed(end)};
            } else {
                m_sink.Add(start, end);
            }
        }
        m_lastEnd = end.dayCount;
        m_given = true;
    }

    // An interval cut to the period: its moments may be from or to themselves, so it goes
    // alone.
    void giveCut(const IntervalMoment& start, const IntervalMoment& end) {
        flush();
        if (joins(start, true)) {
            m_sink.Extend(end);
        } else {
            m_sink.Add(start, end);
        }
        m_lastEnd = end.dayCount;
        m_given = true;
    }

    PlacedMoment placed(const IntervalMoment& m) const {
        return {m.dayCount - static_cast<double>(m_batchDay), static_cast<int>(m.day - m_batchDay),
                m.second};
    }

    void flush() {
        if (m_batched > 0) {
            m_sink.AddRun({m_batchDay, 1, m_batch, m_batched});
            m_batched = 0;
        }
    }

    // --- The dates ---

    // The first or the last date: cut, unless it lies wholly inside the period.
    void edgeDate(std::int64_t day) {
        const int list = listOf(day);
        if (WholeDate(day, m_from, m_to)) {
            giveDate(day, m_index.ListIntervals(list));
        } else {
            cutDate(day, list);
        }
    }

    // The one cut: each shift by itself, its moments compared with from and to as the system
    // compares times; what is left of it, if anything, is given.
    void cutDate(std::int64_t day, int id) {
        const SplitList list = m_index.ListShifts(id);
        for (int i = 0; i < list.count; ++i) {
            const SplitShift& shift = list.shifts[i];
            if (!shift.usable) {
                continue;
            }
            const DayInterval whole = {shift.start, shift.endsAtMidnight ? kNoTime : shift.end,
                                       shift.endsAtMidnight};
            IntervalMoment start = whole.StartOn(day);
            IntervalMoment end = whole.EndOn(day);
            if (end.day > civil::kLastDay) {
                continue;  // it would end in a year that does not exist
            }
            const COleDateTime startTime(start.dayCount);
            const COleDateTime endTime(end.dayCount);
            if (!((startTime < m_to || startTime == m_to) &&
                  (endTime > m_from || endTime == m_from))) {
                continue;
            }
            if (startTime < m_from) {
                start = EndOfPeriod(m_from);
            }
            if (endTime > m_to) {
                end = EndOfPeriod(m_to);
            }
            if (COleDateTime(start.dayCount) < COleDateTime(end.dayCount)) {
                giveCut(start, end);
            }
        }
    }

    // The list of date `day`, from the entry at m_entry, which it passes if it is that date's.
    // REQUIRES: the dates are asked for one after the other from the first (inside() passes
    // the entries of the dates it gives).
    int listOf(std::int64_t day) { return m_index.ListOf(day, WeekdayOf(day), m_entry); }

    // The dates first..last, none of them cut: stretches of dates without an entry, and the
    // entries' dates between them.
    void inside(std::int64_t first, std::int64_t last) {
        const std::vector<std::int64_t>& entries = m_index.EntryDays();
        std::int64_t day = first;
        while (day <= last) {
            const std::int64_t next = m_entry < entries.size()
                                          ? entries[m_entry]
                                          : std::numeric_limits<std::int64_t>::max();
            if (day < next) {
                const std::int64_t end = std::min(next - 1, last);
                plain(day, end);
                day = end + 1;
            } else {
                giveDate(day, m_index.ListIntervals(m_index.EntryList(m_entry)));
                ++m_entry;
                ++day;
            }
        }
    }

    // The dates first..last, none with an entry: in each class of dates that holds weeks,
    // whole weeks at once where two of them lie ahead (placing a week costs about a week's
    // walk) or where the week is placed already; the other dates one by one.
    void plain(std::int64_t first, std::int64_t last) {
        std::int64_t day = first;
        while (day <= last) {
            const DayClass c = ClassOf(day);
            const std::int64_t end = std::min(last, c.last);
            const int weekday = WeekdayOf(day);
            const std::int64_t length = end - day + 1;
            if (c.HoldsWeeks() && (length >= 14 || (length >= 7 && m_weeks.Placed(c, weekday)))) {
                int count = 0;
                if (const PlacedInterval* week = m_weeks.Week(m_weekdays, c, weekday, count)) {
                    giveWeeks(day, length / 7, week, count);
                    day += 7 * (length / 7);
                }
            }
            for (int w = WeekdayOf(day); day <= end; ++day) {
                giveDate(day, m_weekdays[w]);
                w = w == 6 ? 0 : w + 1;
            }
        }
    }

    void giveDate(std::int64_t day, const DayIntervals& date) {
        for (int i = 0; i < date.count; ++i) {
            const DayInterval& d = date.intervals[i];
            give(d.StartOn(day), d.EndOn(day), date.MayJoinTheDateBefore(i));
        }
    }

    // `weeks` weeks from `first`, each with the intervals week[0..n). Only a week's first
    // interval may join the interval before it; where the week's last interval also ends at
    // midnight of its seventh date, every week joins the one before: the first week's first
    // interval goes alone, then the weeks from its second interval on, each ending with its
    // last interval joined to the next week's first (a run whose last interval ends in the week
    // after), and the last week's rest. Round the clock (one interval), week by week.
    void giveWeeks(std::int64_t first, std::int64_t weeks, const PlacedInterval* week, int n) {
        if (n == 0) {
            return;
        }
        const PlacedInterval& head = week[0];
        const bool headMayJoin = head.start.offset == 0.0;
        const bool wraps = headMayJoin && week[n - 1].end.offset == 7.0;
        if (wraps && n > 1 && weeks > 1) {
            give(MomentAt(first, head.start), MomentAt(first, head.end), true);
            flush();
            std::copy(week + 1, week + n, m_wrapped);
            // Exact: the end of the next week's first interval, from this week's first date
            // (service/IntervalPlacement.h; the offset is a multiple of the class's unit, below 9).
            m_wrapped[n - 2].end = {7.0 + head.end.offset, 7 + head.end.days, head.end.second};
            m_sink.AddRun({first, weeks - 1, m_wrapped, n - 1});
            m_sink.AddRun({first + 7 * (weeks - 1), 1, week + 1, n - 1});
            m_lastEnd = MomentAt(first + 7 * (weeks - 1), week[n - 1].end).dayCount;
            return;
        }
        std::int64_t w = 0;
        while (w < weeks) {
            const std::int64_t day = first + 7 * w;
            const IntervalMoment headStart = MomentAt(day, head.start);
            if (!joins(headStart, headMayJoin) && !wraps) {
                flush();
                m_sink.AddRun({day, weeks - w, week, n});
                w = weeks;
            } else {
                give(headStart, MomentAt(day, head.end), headMayJoin);
                if (n > 1) {
                    flush();
                    m_sink.AddRun({day, 1, week + 1, n - 1});
                }
                ++w;
            }
            m_lastEnd = MomentAt(first + 7 * (w - 1), week[n - 1].end).dayCount;
        }
    }

    static constexpr int kBatch = 32;
    // The weeks that go on across their ends, from their second interval on (giveWeeks).
    PlacedInterval m_wrapped[PlacedWeeks::kWeekCapacity];

    const CWorkingTimeIndex& m_index;
    const COleDateTime m_from;
    const COleDateTime m_to;
    CIntervalSink& m_sink;
    double m_lastEnd;      // the end of the last interval; NaN, which equals nothing, while none
    bool m_given = false;  // the walk has given an interval (m_lastEnd is one of its own)
    size_t m_entry = 0;    // the first of the index's entries not yet passed
    DayIntervals m_weekdays[7];
    PlacedWeeks m_weeks;
    // The run being gathered: intervals placed from m_batchDay, all of m_batchClass.
    PlacedInterval m_batch[kBatch];
    int m_batched = 0;
    std::int64_t m_batchDay = 0;
    DayClass m_batchClass{};
};

}  // namespace

std::optional<DayRange> VisitedDays(const COleDateTime& from, const COleDateTime& to) {
    if (from.GetStatus() != COleDateTime::valid || to.GetStatus() != COleDateTime::valid ||
        !(from < to || from == to)) {
        return std::nullopt;
    }
    std::int64_t first = 0;
    if (!DateOf(from.m_dt, &first) || first > civil::kLastDay) {
        return std::nullopt;
    }
    // A guess near the date whose 00:00:01 is `to`, then the exact test of the steps around it.
    const double guess = ToContinuousDays(to.m_dt) - 1.0 / kSecondsPerDay;
    std::int64_t last = first;
    if (guess > static_cast<double>(civil::kLastDay)) {
        last = civil::kLastDay;
    } else if (guess > static_cast<double>(first)) {
        // floor(guess) by the conversion (std::floor is a call into the maths library there)
        const auto whole = static_cast<std::int64_t>(guess);
        last = static_cast<double>(whole) > guess ? whole - 1 : whole;
    }
    while (last < civil::kLastDay && VisitsDayAfter(last, to)) {
        ++last;
    }
    while (last > first && !VisitsDayAfter(last - 1, to)) {
        --last;
    }
    return DayRange{first, last};
}

void WalkIntervals(const CWorkingTimeIndex& index, const DayRange& days, const COleDateTime& from,
                   const COleDateTime& to, double joinTo, CIntervalSink& sink) {
    Walk walk(index, from, to, joinTo, sink);
    walk.Run(days);
}

bool WholeDatesInto(const CWorkingTimeIndex& index, const DayRange& days, const COleDateTime& from,
                    const COleDateTime& to, std::vector<WorkingInterval>& intervals) {
    // With the first and the last date whole, every date between is too.
    if (days.last - days.first >= kWholeDatesAtMost || !WholeDate(days.first, from, to) ||
        !WholeDate(days.last, from, to)) {
        return false;
    }
    PlaceWholeDates(index, days.first, days.last, intervals);
    return true;
}

}  // namespace worktime

}  // namespace workcal

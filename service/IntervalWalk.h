// The one walk of a calendar's working intervals inside a period, which the working-time list and
// the scheduling queries share.
//
// Date by date from the date of `from`, each date's shift list (its live exception, else its
// weekday's pattern) becomes intervals: the date plus each shift's start and end, in whole
// seconds; a shift that ends at midnight ends at 00:00 of the next date. Each interval is cut to
// from..to and handed to a sink only when something of it is left; one that starts where the
// previous one ended extends it instead, which joins work across midnight. The walk ends at the
// last date that the period reaches (see VisitedDays), and at the last date of the platform's
// range at the latest.
//
// It reads the calendar only: the weekday lists are split into their fields once per walk, and
// the exception table is read in key order alongside the dates with a cursor that changes
// nothing, so walks may run side by side on a calendar that nobody changes.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "model/SingleCalendar.h"
#include "platform/CivilDay.h"
#include "platform/DateConstants.h"
#include "platform/OleAuto.h"
#include "platform/OleDateTime.h"

namespace worktime {

// Midnight, "12:00:00 AM" parsed for the user's locale, which cannot change while we run.
const COleDateTime& Midnight();

// The fields of a time of day, as the fractions of a day that build a moment from them.
struct TimeParts {
    int secondOfDay;  // 0..86399
    double hours;     // hour / 24
    double minutes;   // minute / 1440
    double seconds;   // second / 86400
};

// A shift of a list, split into the calendar fields that build its moments.
struct SplitShift {
    bool usable;          // both times are valid dates with fields, and it starts before 24:00
    bool endsAtMidnight;  // the end is midnight: 24:00, i.e. 00:00 of the next date
    TimeParts start;
    TimeParts end;

    // The seconds of the day that it covers, [StartSecond, EndSecond); empty unless usable.
    int StartSecond() const { return start.secondOfDay; }
    int EndSecond() const { return endsAtMidnight ? kSecondsPerDay : end.secondOfDay; }
};

SplitShift Split(const CWorkShift& shift);

// The dates a walk over from..to visits, as day numbers: the date of `from` (rounded to the
// second) when `from` is at or before `to`, then every further date whose 00:00:01 is at or
// before `to`, up to 31 December 9999. Nothing when either end is not a valid date.
struct DayRange {
    std::int64_t first;
    std::int64_t last;  // first <= last
};
std::optional<DayRange> VisitedDays(const COleDateTime& from, const COleDateTime& to);

// The date of day `dayNumber` at the given time, summed field by field as the platform builds a
// date from fields; not valid past 31 December 9999.
inline COleDateTime MomentOf(std::int64_t dayNumber, const TimeParts& t) {
    auto day = static_cast<double>(dayNumber);
    COleDateTime moment(dayNumber >= 0 ? day + t.hours + t.minutes + t.seconds
                                       : day - t.hours - t.minutes - t.seconds);
    if (dayNumber > civil::kLastDay) {
        moment.SetStatus(COleDateTime::invalid);
    }
    return moment;
}

// The seven weekday patterns of a calendar, split once. Lists longer than the pool are split
// date by date.
class SplitWeek {
public:
    explicit SplitWeek(const CSingleCalendar& calendar);

    int Count(int weekday) const { return m_lists[weekday]->Number(); }
    // Shift i of `weekday`'s list; `scratch` holds it when the list is not pooled.
    const SplitShift& At(int weekday, int i, SplitShift& scratch) const {
        if (m_pooled[weekday]) {
            return m_pool[static_cast<size_t>(m_first[weekday] + i)];
        }
        scratch = Split(m_lists[weekday]->ShiftAt(i));
        return scratch;
    }

private:
    // An earlier, pooled weekday whose list holds the very same times as weekday k's, or -1.
    int earlierSameList(int k) const;

    static constexpr int kPool = 64;
    const CMultiWorkShift* m_lists[7];
    int m_first[7];
    bool m_pooled[7];
    std::array<SplitShift, kPool> m_pool;
};

// The day numbers of the exception table's live entries that stand for a date (a valid key at
// exactly 00:00), read in ascending order from a first date on; keys at another time of day or
// not valid are dates of no visit and are passed over.
class ExceptionDays {
public:
    using Exceptions = Hash<COleDateTime, CMultiWorkShift>;
    ExceptionDays(const Exceptions& exceptions, std::int64_t firstDay);

    // The next date with an exception, in ascending order.
    bool HasNext() const { return m_hasNext; }
    std::int64_t NextDay() const { return m_nextDay; }
    const CMultiWorkShift& NextList() const { return m_cursor.CurrentValue(); }
    void Skip() { advance(); }

    // The shift list of date `dayNumber` if it has an exception, else null.
    // REQUIRES: dayNumber grows from one call to the next.
    const CMultiWorkShift* ListOf(std::int64_t dayNumber) {
        while (m_hasNext && m_nextDay < dayNumber) {
            advance();
        }
        return m_hasNext && m_nextDay == dayNumber ? &m_cursor.CurrentValue() : nullptr;
    }

private:
    void settle();  // moves to the first entry at or after the cursor that stands for a date
    void advance() {
        m_cursor.Next();
        settle();
    }

    Exceptions::Cursor m_cursor;
    bool m_hasNext = false;
    std::int64_t m_nextDay = 0;
};

// The walk. `last` is the end of the interval that precedes the walk, if any (an interval of
// the walk that starts there extends it). The sink offers
//   void Add(const COleDateTime& start, const COleDateTime& end)   a new interval
//   void Extend(const COleDateTime& end)                           the last interval ends later
template <typename Sink>
class IntervalWalk {
public:
    IntervalWalk(const CSingleCalendar& calendar, const COleDateTime& from, const COleDateTime& to,
                 Sink& sink)
        : m_calendar(calendar), m_from(from), m_to(to), m_sink(sink) {
        m_last.SetStatus(COleDateTime::null);
    }

    void JoinTo(const COleDateTime& last) { m_last = last; }

    void Run() {
        const std::optional<DayRange> days = VisitedDays(m_from, m_to);
        if (!days) {
            return;
        }
        const SplitWeek week(m_calendar);
        ExceptionDays exceptions(m_calendar.Exceptions(), days->first);
        // From and to valid and not negative: every moment before the last date of the range is
        // valid and on the plain, non-negative day scale (see addOnPositiveDays).
        const bool positivePeriod = m_from.m_dt >= 0.0;
        int weekday = static_cast<int>(civil::WeekdayOf(days->first));
        for (std::int64_t day = days->first; day <= days->last; ++day) {
            const bool positive = positivePeriod && day < civil::kLastDay;
            if (const CMultiWorkShift* shifts = exceptions.ListOf(day)) {
                for (int i = 0; i < shifts->Number(); ++i) {
                    addShift(Split(shifts->ShiftAt(i)), day, positive);
                }
            } else {
                SplitShift scratch;
                for (int i = 0, n = week.Count(weekday); i < n; ++i) {
                    addShift(week.At(weekday, i, scratch), day, positive);
                }
            }
            weekday = weekday == 6 ? 0 : weekday + 1;
        }
    }

private:
    void addShift(const SplitShift& shift, std::int64_t day, bool positive) {
        if (!shift.usable) {
            return;
        }
        if (positive) {
            addOnPositiveDays(shift, day);
        } else {
            addAnywhere(shift, day);
        }
    }

    void add(const COleDateTime& start, const COleDateTime& end) {
        if (m_last.GetStatus() == COleDateTime::valid && m_last == start) {
            m_sink.Extend(end);  // touching intervals are one
        } else {
            m_sink.Add(start, end);
        }
        m_last = end;
    }

    static bool earlierOrEqual(const COleDateTime& a, const COleDateTime& b) {
        return a < b || a == b;
    }

    // A shift of date `day`, cut to from..to, by the system's comparisons.
    void addAnywhere(const SplitShift& shift, std::int64_t day) {
        COleDateTime start = MomentOf(day, shift.start);
        COleDateTime end = MomentOf(shift.endsAtMidnight ? day + 1 : day, shift.end);
        if (!(earlierOrEqual(start, m_to) && (end > m_from || end == m_from))) {
            return;
        }
        if (start.GetStatus() == COleDateTime::valid && start < m_from) {
            start = m_from;
        }
        if (end.GetStatus() != COleDateTime::valid) {
            return;
        }
        if (end > m_to) {
            end = m_to;
        }
        if (start.GetStatus() == COleDateTime::valid && start < end) {
            add(start, end);
        }
    }

    // addAnywhere where from and to are valid and not negative and the date is not the last
    // one of the range: every moment is then valid and non-negative, so the continuous day scale
    // is the day count itself and the comparisons are plain comparisons of day counts (equality
    // within half a second).
    void addOnPositiveDays(const SplitShift& shift, std::int64_t dayNumber) {
        const double from = m_from.m_dt;
        const double to = m_to.m_dt;
        const auto day = static_cast<double>(dayNumber);
        double start = day + shift.start.hours + shift.start.minutes + shift.start.seconds;
        const double endDay = shift.endsAtMidnight ? day + 1.0 : day;
        double end = endDay + shift.end.hours + shift.end.minutes + shift.end.seconds;
        auto equal = [](double a, double b) { return std::fabs(a - b) < kHalfSecond; };
        if (!((start < to || equal(start, to)) && (end > from || equal(end, from)))) {
            return;
        }
        if (start < from) {
            start = from;
        }
        if (end > to) {
            end = to;
        }
        if (start < end) {
            add(COleDateTime(start), COleDateTime(end));
        }
    }

    const CSingleCalendar& m_calendar;
    const COleDateTime m_from;
    const COleDateTime m_to;
    Sink& m_sink;
    COleDateTime m_last;  // the end of the last interval; not valid when there is none
};

}  // namespace worktime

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

#include <algorithm>
#include <array>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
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
    bool nonEmpty;        // usable, and it starts before it ends
    TimeParts start;
    TimeParts end;

    // The seconds of the day that it covers, [StartSecond, EndSecond); empty unless usable.
    int StartSecond() const { return start.secondOfDay; }
    int EndSecond() const { return endsAtMidnight ? kSecondsPerDay : end.secondOfDay; }
};

SplitShift Split(const CWorkShift& shift);

// The two lists hold the very same times, shift by shift.
bool SameList(const CMultiWorkShift& a, const CMultiWorkShift& b);

// A shift's moments as offsets from its date, for the dates of one binade of day numbers,
// [2^k, 2^(k+1)) with k >= 0: day + start is exactly the moment that the field by field sum
// ((day + hours) + minutes) + seconds gives. Why: in the binade every double is a multiple of
// u = 2^(k-52), and so is the date; each partial sum stays in the binade (the fields add up to
// less than a day, and a second is far more than u), where adding x to a multiple d of u rounds
// to d + (x rounded to a multiple of u), ties to even going the same way for every d because
// d / u is even (the date is a whole number and u at most 1/2). So the rounding does not depend
// on the date: compute it once at 2^k. A shift that ends at midnight ends at day + 1.
struct ShiftOffsets {
    double start;
    double end;
    // It may start where the interval before it ends: it comes first and starts at 00:00
    // (where yesterday's work may end).
    bool mayJoin;
};
// The offsets of the shifts of split[0..count) that start before they end, for the binade that
// begins at `binade`, a shift that starts where the one placed before it ends joined to it (as
// the walk joins them), so that only the first may join the interval before; returns how many
// were written to `out`.
int PlaceShifts(const SplitShift* split, int count, double binade, ShiftOffsets* out);

// The offsets of the last few distinct lists asked for, placed for a binade: exception dates
// mostly repeat a handful of lists (a holiday, a short day), often in turn. Lists longer than
// its capacity are not kept.
class PlacedLists {
public:
    // The offsets of the shifts of `list` that start before they end, for the binade that
    // begins at `binade`, and their number in `count`; null when the list is too long to keep.
    const ShiftOffsets* Of(const CMultiWorkShift& list, double binade, int& count);

private:
    static constexpr int kLists = 4;
    static constexpr int kCapacity = 16;
    struct Entry {
        const CMultiWorkShift* list = nullptr;  // null while the entry is unused
        double binade = 0.0;
        int count = 0;
        std::array<ShiftOffsets, kCapacity> offsets;
    };
    std::array<Entry, kLists> m_entries;
    int m_replace = 0;  // the entry that the next list not kept replaces
};

// The intervals of seven dates in a row without exceptions, the first of weekday
// `firstWeekday`, as offsets from that first date, for weeks that lie in one binade (see
// ShiftOffsets), which they can from 8 on. There, with u the spacing of the binade's doubles,
// j + (the offset of a shift of the week's date j) is a multiple of u below 8, so exact, and the
// first date plus it is exact too: the very moment (first date + j) + offset that the walk builds
// date by date. Intervals that touch are joined already, across midnight too, as the walk would
// join them; only the first may still join the interval before the week (mayJoin: it starts at
// 00:00 of the first date). `offsets`, `first` and `count` are the walk's weekday offsets;
// returns how many were written to out[0..kWeekCapacity), or -1 when a weekday list is split
// date by date or the week holds more intervals than that.
constexpr int kWeekCapacity = 64;
int PlaceWeek(const ShiftOffsets* offsets, const int* first, const int* count, int firstWeekday,
              ShiftOffsets* out);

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
    // The split shifts of `weekday`'s list, or null when they did not fit the pool.
    const SplitShift* Pooled(int weekday) const {
        return m_pooled[weekday] ? &m_pool[static_cast<size_t>(m_first[weekday])] : nullptr;
    }
    // Shift i of `weekday`'s list; `scratch` holds it when the list is not pooled.
    const SplitShift& At(int weekday, int i, SplitShift& scratch) const {
        if (m_pooled[weekday]) {
            return m_pool[static_cast<size_t>(m_first[weekday] + i)];
        }
        scratch = Split(m_lists[weekday]->ShiftAt(i));
        return scratch;
    }

    static constexpr int kPool = 64;  // split shifts kept, of all distinct lists together

private:
    // An earlier, pooled weekday whose list holds the very same times as weekday k's, or -1.
    int earlierSameList(int k) const;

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
// A sink that keeps the intervals in an array of slots (a Slot has COleDateTime members start
// and end) may offer besides
//   Slot* Room(size_t n)     where its next intervals go, with space for n of them
//   void Filled(Slot* end)   the slots before `end` hold its intervals now
// and then takes the intervals of whole weeks straight into its slots, without a call for each.
template <typename Sink>
concept SlotSink = requires(Sink& sink, std::size_t n) {
    { sink.Room(n) } -> std::same_as<typename Sink::Slot*>;
    sink.Filled(sink.Room(n));
};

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
        PlacedLists exceptionLists;
        // From and to valid and not negative: every moment before the last date of the range is
        // valid and on the plain, non-negative day scale (see addOnPositiveDays). The dates
        // between the first and the last one then lie wholly inside the period (see walkInside).
        const bool positivePeriod = m_from.m_dt >= 0.0;
        auto visit = [&](std::int64_t day, Place place) {
            const int weekday = static_cast<int>(civil::WeekdayOf(day));
            if (const CMultiWorkShift* shifts = exceptions.ListOf(day)) {
                for (int i = 0; i < shifts->Number(); ++i) {
                    addShift(Split(shifts->ShiftAt(i)), day, place);
                }
            } else {
                SplitShift scratch;
                for (int i = 0, n = week.Count(weekday); i < n; ++i) {
                    addShift(week.At(weekday, i, scratch), day, place);
                }
            }
        };
        const Place edge = positivePeriod ? Place::positive : Place::anywhere;
        visit(days->first, days->first >= civil::kLastDay ? Place::anywhere : edge);
        // walkInside pays for itself from a few weeks on.
        constexpr std::int64_t kLongWalk = 28;
        if (positivePeriod && days->last - days->first > kLongWalk) {
            walkInside(days->first + 1, days->last - 1, week, exceptions, exceptionLists);
        } else {
            for (std::int64_t day = days->first + 1; day < days->last; ++day) {
                visit(day, edge);
            }
        }
        if (days->last > days->first) {
            visit(days->last, days->last >= civil::kLastDay ? Place::anywhere : edge);
        }
    }

private:
    // Where a date lies, for the cut: anywhere, or on the non-negative day scale.
    enum class Place { anywhere, positive };

    void addShift(const SplitShift& shift, std::int64_t day, Place place) {
        if (!shift.usable) {
            return;
        }
        switch (place) {
            case Place::positive:
                addOnPositiveDays(shift, day);
                break;
            case Place::anywhere:
                addAnywhere(shift, day);
                break;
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

    // The dates first..last, each after the first date and before the last date visited, on
    // the non-negative day scale: such a date begins after `from` (which the first date's
    // rounding reaches) and its next date begins before `to`, so nothing is cut, and a shift
    // that starts before it ends is listed whole (a second is far more than the rounding of day
    // counts). The bulk of every long walk, so kept lean: the last end lives in locals.
    void walkInside(std::int64_t first, std::int64_t last, const SplitWeek& week,
                    ExceptionDays& exceptions, PlacedLists& exceptionLists) {
        // The end of the last interval; NaN, which equals nothing, while there is none.
        double lastEnd = m_last.GetStatus() == COleDateTime::valid
                             ? m_last.m_dt
                             : std::numeric_limits<double>::quiet_NaN();
        auto add = [&](double start, double end, bool mayJoin = true) {
            if (mayJoin && std::fabs(lastEnd - start) < kHalfSecond) {
                m_sink.Extend(COleDateTime(end));  // touching intervals are one
            } else {
                m_sink.Add(COleDateTime(start), COleDateTime(end));
            }
            lastEnd = end;
        };
        auto emit = [&](const SplitShift& shift, double day) {
            if (shift.nonEmpty) {
                add(day + shift.start.hours + shift.start.minutes + shift.start.seconds,
                    (shift.endsAtMidnight ? day + 1.0 : day) + shift.end.hours + shift.end.minutes +
                        shift.end.seconds);
            }
        };
        // The intervals of a placed week o[0..n) from date `day`: only the first may join the
        // last interval, the others are new, and a sink with slots takes them straight.
        auto place = [&](const ShiftOffsets* o, int n, double day) {
            if (n == 0) {
                return;
            }
            add(day + o[0].start, day + o[0].end, o[0].mayJoin);
            if constexpr (SlotSink<Sink>) {
                auto* slot = m_sink.Room(static_cast<std::size_t>(n - 1));
                for (int i = 1; i < n; ++i, ++slot) {
                    slot->start = COleDateTime(day + o[i].start);
                    slot->end = COleDateTime(day + o[i].end);
                }
                m_sink.Filled(slot);
            } else {
                for (int i = 1; i < n; ++i) {
                    m_sink.Add(COleDateTime(day + o[i].start), COleDateTime(day + o[i].end));
                }
            }
            lastEnd = day + o[n - 1].end;
        };
        // The offsets of the pooled weekday lists for the binade of the dates at hand (see
        // ShiftOffsets); exceptionLists keeps those of the exception lists.
        double binade = 0.0;
        double binadeEnd = 0.0;
        ShiftOffsets weekOffsets[SplitWeek::kPool];
        int weekFirst[7] = {};
        int weekCount[7] = {};
        // The intervals of a week from each weekday (see PlaceWeek), placed when first asked
        // for in the binade at hand; -1 while not placed, -2 when a week does not fit.
        ShiftOffsets weekIntervals[7][kWeekCapacity];
        int weekIntervalCount[7];

        int weekday = static_cast<int>(civil::WeekdayOf(first));
        for (std::int64_t dayNumber = first; dayNumber <= last; ++dayNumber) {
            const auto day = static_cast<double>(dayNumber);
            if (day >= binadeEnd) {  // dates are at least 1 here
                binade = std::exp2(std::floor(std::log2(day)));
                while (binade * 2.0 <= day) {
                    binade *= 2.0;
                }
                while (binade > day) {
                    binade /= 2.0;
                }
                binadeEnd = binade * 2.0;
                int used = 0;
                for (int k = 0; k < 7; ++k) {
                    const SplitShift* split = week.Pooled(k);
                    weekFirst[k] = used;
                    // -1: a list split date by date
                    weekCount[k] = split == nullptr ? -1
                                                    : PlaceShifts(split, week.Count(k), binade,
                                                                  weekOffsets + used);
                    used += std::max(weekCount[k], 0);
                    weekIntervalCount[k] = -1;
                }
            }
            const CMultiWorkShift* shifts = exceptions.ListOf(dayNumber);
            // The dates from this one through `end` are dates of the walk without exceptions.
            auto plainThrough = [&](std::int64_t end) {
                return end <= last && (!exceptions.HasNext() || exceptions.NextDay() > end);
            };
            // A whole week without exceptions takes its intervals at once, the bulk of every
            // long walk, when it lies in the binade: up to a midnight end on its seventh date.
            // A week is placed once two of them lie ahead: placing costs about a week's walk.
            if (shifts == nullptr && weekIntervalCount[weekday] != -2 &&
                plainThrough(dayNumber + 6) && day + 7.0 <= binadeEnd) {
                if (weekIntervalCount[weekday] == -1 && plainThrough(dayNumber + 13)) {
                    const int n = PlaceWeek(weekOffsets, weekFirst, weekCount, weekday,
                                            weekIntervals[weekday]);
                    weekIntervalCount[weekday] = n < 0 ? -2 : n;
                }
                if (const int n = weekIntervalCount[weekday]; n >= 0) {
                    place(weekIntervals[weekday], n, day);
                    dayNumber += 6;
                    continue;
                }
            }
            if (shifts != nullptr) {
                int n = 0;
                if (const ShiftOffsets* o = exceptionLists.Of(*shifts, binade, n)) {
                    for (int i = 0; i < n; ++i) {
                        add(day + o[i].start, day + o[i].end, o[i].mayJoin);
                    }
                } else {
                    for (int i = 0; i < shifts->Number(); ++i) {
                        emit(Split(shifts->ShiftAt(i)), day);
                    }
                }
            } else if (weekCount[weekday] >= 0) {
                const ShiftOffsets* o = weekOffsets + weekFirst[weekday];
                for (int i = 0, n = weekCount[weekday]; i < n; ++i) {
                    add(day + o[i].start, day + o[i].end, o[i].mayJoin);
                }
            } else {
                SplitShift scratch;
                for (int i = 0, n = week.Count(weekday); i < n; ++i) {
                    emit(week.At(weekday, i, scratch), day);
                }
            }
            weekday = weekday == 6 ? 0 : weekday + 1;
        }
        if (!std::isnan(lastEnd)) {
            m_last = COleDateTime(lastEnd);
        }
    }

    const CSingleCalendar& m_calendar;
    const COleDateTime m_from;
    const COleDateTime m_to;
    Sink& m_sink;
    COleDateTime m_last;  // the end of the last interval; not valid when there is none
};

}  // namespace worktime

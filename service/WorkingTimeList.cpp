// GetCalendarTimeList: the working intervals of a calendar inside a period.
//
// For every date of the period the date's exception (when it has a live one) or else its
// weekday's pattern is turned into moments, cut to the period and appended as alternating starts
// and ends; an interval that starts where the list ends extends the last interval instead.
//
// The walk follows the platform's steps exactly, with the per-date work kept next to nothing:
// - a visited date is split into its day number with the platform's rounding once, and every
//   moment is the day number plus the shift's hour, minute and second, summed as the platform
//   sums calendar fields; the round-trip validation of those fields is provably redundant inside
//   the platform's range (1 January 100 to 31 December 9999), so only the range is checked;
// - the weekday patterns are split into their fields once per call;
// - the exception table is read in key order alongside the dates, without a lookup per date and
//   without touching the map.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/CivilDay.h"
#include "platform/OleAuto.h"
#include "service/Calendar.h"

namespace {

// The fields of a time of day, as the fractions of a day that build a moment from them.
struct TimeParts {
    double hours;    // hour / 24
    double minutes;  // minute / 1440
    double seconds;  // second / 86400
};

// A shift of a list, split into the calendar fields that build its moments.
struct SplitShift {
    bool usable;          // both times are valid dates with fields
    bool endsAtMidnight;  // the end is midnight: 24:00, i.e. 00:00 of the next date
    TimeParts start;
    TimeParts end;
};

// field / divisor for every field value: the same doubles as the division, without dividing.
template <int kCount, int kDivisor>
constexpr std::array<double, kCount> FractionTable() {
    std::array<double, kCount> table{};
    for (int i = 0; i < kCount; ++i) {
        table[static_cast<size_t>(i)] = i / static_cast<double>(kDivisor);
    }
    return table;
}
constexpr auto kHourFractions = FractionTable<24, 24>();
constexpr auto kMinuteFractions = FractionTable<60, 1440>();
constexpr auto kSecondFractions = FractionTable<60, 86400>();

bool SplitTime(const COleDateTime& time, TimeParts& parts) {
    std::int64_t day = 0;
    int secondOfDay = 0;
    if (time.GetStatus() != COleDateTime::valid || !SplitOleDate(time.m_dt, &day, &secondOfDay)) {
        return false;  // its fields would be -1 and every moment built from them invalid
    }
    parts.hours = kHourFractions[static_cast<size_t>(secondOfDay / 3600)];
    parts.minutes = kMinuteFractions[static_cast<size_t>(secondOfDay / 60 % 60)];
    parts.seconds = kSecondFractions[static_cast<size_t>(secondOfDay % 60)];
    return true;
}

SplitShift Split(const CWorkShift& shift, const COleDateTime& midnight) {
    SplitShift s{};
    const COleDateTime start = shift.GetStart();
    const COleDateTime end = shift.GetEnd();
    s.usable = SplitTime(start, s.start) && SplitTime(end, s.end);
    s.endsAtMidnight = end == midnight;
    return s;
}

// The date of day `dayNumber` at the given time, summed field by field as the platform builds
// a date from fields (OleDateFromParts); not valid past 31 December 9999.
COleDateTime MomentOf(std::int64_t dayNumber, const TimeParts& t) {
    auto day = static_cast<double>(dayNumber);
    COleDateTime moment(dayNumber >= 0 ? day + t.hours + t.minutes + t.seconds
                                       : day - t.hours - t.minutes - t.seconds);
    if (dayNumber > civil::kLastDay) {
        moment.SetStatus(COleDateTime::invalid);
    }
    return moment;
}

bool EarlierOrEqual(const COleDateTime& a, const COleDateTime& b) {
    return a < b || a == b;
}

// Appends one shift of date `dayNumber`, cut to from..to and joined to the list's last interval.
void AppendShift(const SplitShift& shift, std::int64_t dayNumber, const COleDateTime& from,
                 const COleDateTime& to, List<COleDateTime>& times) {
    if (!shift.usable) {
        return;
    }
    COleDateTime start = MomentOf(dayNumber, shift.start);
    COleDateTime end = MomentOf(shift.endsAtMidnight ? dayNumber + 1 : dayNumber, shift.end);
    if (!(EarlierOrEqual(start, to) && (end > from || end == from))) {
        return;
    }
    if (start.GetStatus() == COleDateTime::valid && from.GetStatus() == COleDateTime::valid &&
        start < from) {
        start = from;
    }
    if (end.GetStatus() != COleDateTime::valid) {
        return;
    }
    if (to.GetStatus() == COleDateTime::valid && end > to) {
        end = to;
    }
    if (start.GetStatus() == COleDateTime::valid && start < end) {
        if (!times.IsEmpty() && times.GetTail().GetStatus() == COleDateTime::valid &&
            times.GetTail() == start) {
            times.RemoveTail();  // touching intervals are one
        } else {
            times.AddTail(start);
        }
        times.AddTail(end);
    }
}

// AppendShift for the common case, where from and to are valid and not negative and the date
// is not the last one of the range: every moment is then valid and non-negative, so the
// continuous day scale is the day count itself and the comparisons above are plain comparisons
// of day counts (equality within half a second).
void AppendShiftOnPositiveDays(const SplitShift& shift, std::int64_t dayNumber, double from,
                               double to, List<COleDateTime>& times) {
    if (!shift.usable) {
        return;
    }
    const auto day = static_cast<double>(dayNumber);
    double start = day + shift.start.hours + shift.start.minutes + shift.start.seconds;
    double endDay = shift.endsAtMidnight ? day + 1.0 : day;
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
        if (!times.IsEmpty() && times.GetTail().GetStatus() == COleDateTime::valid &&
            times.GetTail() == COleDateTime(start)) {
            times.RemoveTail();  // touching intervals are one
        } else {
            times.AddTail(COleDateTime(start));
        }
        times.AddTail(COleDateTime(end));
    }
}

// The seven weekday patterns, split once. Lists longer than the pool are split date by date.
class SplitWeek {
public:
    SplitWeek(CSingleCalendar& calendar, const COleDateTime& midnight) : m_midnight(midnight) {
        int used = 0;
        for (int k = 0; k < 7; ++k) {
            m_lists[k] = &calendar.GetDay(k).Shifts();
            const int n = m_lists[k]->Number();
            if (const int same = earlierSameList(k); same >= 0) {
                m_first[k] = m_first[same];  // weekdays usually repeat: split once
                m_pooled[k] = true;
                continue;
            }
            m_first[k] = used;
            m_pooled[k] = used + n <= kPool;
            if (m_pooled[k]) {
                for (int i = 0; i < n; ++i) {
                    m_pool[static_cast<size_t>(used++)] = Split(m_lists[k]->ShiftAt(i), midnight);
                }
            }
        }
    }

    // Appends the shifts of `weekday` on date `dayNumber`; `positive` tells that the fast
    // AppendShiftOnPositiveDays applies.
    void Append(int weekday, std::int64_t dayNumber, const COleDateTime& from,
                const COleDateTime& to, bool positive, List<COleDateTime>& times) const {
        const CMultiWorkShift& list = *m_lists[weekday];
        for (int i = 0; i < list.Number(); ++i) {
            SplitShift unpooled;
            if (!m_pooled[weekday]) {
                unpooled = Split(list.ShiftAt(i), m_midnight);
            }
            const SplitShift& shift =
                m_pooled[weekday] ? m_pool[static_cast<size_t>(m_first[weekday] + i)] : unpooled;
            if (positive) {
                AppendShiftOnPositiveDays(shift, dayNumber, from.m_dt, to.m_dt, times);
            } else {
                AppendShift(shift, dayNumber, from, to, times);
            }
        }
    }

private:
    static bool sameTime(const COleDateTime& a, const COleDateTime& b) {
        return a.m_dt == b.m_dt && a.GetStatus() == b.GetStatus();
    }
    static bool sameList(const CMultiWorkShift& a, const CMultiWorkShift& b) {
        if (a.Number() != b.Number()) {
            return false;
        }
        for (int i = 0; i < a.Number(); ++i) {
            const CWorkShift& x = a.ShiftAt(i);
            const CWorkShift& y = b.ShiftAt(i);
            if (!sameTime(x.GetStart(), y.GetStart()) || !sameTime(x.GetEnd(), y.GetEnd())) {
                return false;
            }
        }
        return true;
    }
    // An earlier, pooled weekday whose list holds the very same times as weekday k's, or -1.
    int earlierSameList(int k) const {
        for (int j = k - 1; j >= 0; --j) {
            if (m_pooled[j] && sameList(*m_lists[j], *m_lists[k])) {
                return j;
            }
        }
        return -1;
    }

    static constexpr int kPool = 64;
    COleDateTime m_midnight;
    const CMultiWorkShift* m_lists[7];
    int m_first[7];
    bool m_pooled[7];
    std::array<SplitShift, kPool> m_pool;
};

}  // namespace

void CCalendar::GetCalendarTimeList(int calendarId, COleDateTime from, COleDateTime to,
                                    List<COleDateTime>& times) {
    // Midnight is "12:00:00 AM" parsed for the user's locale, which cannot change here.
    static const COleDateTime midnight = ParseMidnight();

    CSingleCalendar* calendar = liveCalendar(calendarId);
    if (calendar == nullptr) {
        times.AddTail(from);  // an unknown calendar works the whole period
        times.AddTail(to);
        return;
    }
    using Exceptions = Hash<COleDateTime, CMultiWorkShift>;
    using KeyOrder = HashKeyOrder<COleDateTime>;
    const Exceptions& exceptions = calendar->Exceptions();
    const SplitWeek week(*calendar, midnight);

    // From and to valid and not negative: every visited date and moment is on the plain,
    // non-negative day scale (see AppendShiftOnPositiveDays).
    const bool positivePeriod = from.GetStatus() == COleDateTime::valid &&
                                to.GetStatus() == COleDateTime::valid && from.m_dt >= 0.0;

    COleDateTime day = from;
    // Reads the exceptions in key order from the first date visited on; dates only grow.
    std::optional<Exceptions::Cursor> cursor;
    std::int64_t dayNumber = 0;
    int weekday = 0;

    while (day < to || day == to) {
        // The date of `day` at 00:00:00; not a date when `day` is not valid or lies past
        // 31 December 9999 once rounded to the second. After the first date, `day` is always
        // 00:00:01 of the date after the previous one, so the day number simply counts up.
        bool valid = false;
        if (!cursor) {
            int secondOfDay = 0;
            valid = day.GetStatus() == COleDateTime::valid &&
                    SplitOleDate(day.m_dt, &dayNumber, &secondOfDay) &&
                    dayNumber <= civil::kLastDay;
            weekday = static_cast<int>(civil::WeekdayOf(dayNumber));
        } else {
            ++dayNumber;
            weekday = weekday == 6 ? 0 : weekday + 1;
            valid = dayNumber <= civil::kLastDay;
        }
        if (!valid) {
            day.SetStatus(COleDateTime::invalid);
        } else {
            day = COleDateTime(static_cast<double>(dayNumber));
            if (!cursor) {
                cursor.emplace(exceptions, day);
            }
            int order = 1;  // of the next exception key against the day
            while (!cursor->AtEnd() && (order = KeyOrder::Compare(cursor->CurrentKey(), day)) < 0) {
                cursor->Next();
                order = 1;
            }
            const bool positive = positivePeriod && dayNumber < civil::kLastDay;
            if (!cursor->AtEnd() && order == 0) {
                const CMultiWorkShift& shifts = cursor->CurrentValue();
                for (int i = 0; i < shifts.Number(); ++i) {
                    SplitShift shift = Split(shifts.ShiftAt(i), midnight);
                    if (positive) {
                        AppendShiftOnPositiveDays(shift, dayNumber, from.m_dt, to.m_dt, times);
                    } else {
                        AppendShift(shift, dayNumber, from, to, times);
                    }
                }
            } else {
                week.Append(weekday, dayNumber, from, to, positive, times);
            }
        }
        day.m_dt = FromContinuousDays(ToContinuousDays(day.m_dt) + kDayAndASecond);
    }
}

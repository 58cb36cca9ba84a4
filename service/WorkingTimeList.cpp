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
#include <cstdint>
#include <optional>

#include "platform/CivilDay.h"
#include "platform/OleAuto.h"
#include "service/Calendar.h"

namespace {

// One day and one second: the step from a visited date (at 00:00) to the next one, which lands
// at 00:00:01 of the next date. Also the step from a date to the end of a shift that ends at
// midnight.
constexpr double kDayStep = 1.0000115740740741;

// A shift of a list, split into the calendar fields that build its moments.
struct SplitShift {
    bool usable;          // both times are valid dates with fields
    bool endsAtMidnight;  // the end is midnight: 24:00, i.e. 00:00 of the next date
    int startHour, startMinute, startSecond;
    int endHour, endMinute, endSecond;
};

bool SplitTime(const COleDateTime& time, int& hour, int& minute, int& second) {
    std::int64_t day = 0;
    int secondOfDay = 0;
    if (time.GetStatus() != COleDateTime::valid || !SplitOleDate(time.m_dt, &day, &secondOfDay)) {
        return false;  // its fields would be -1 and every moment built from them invalid
    }
    hour = secondOfDay / 3600;
    minute = secondOfDay / 60 % 60;
    second = secondOfDay % 60;
    return true;
}

SplitShift Split(const CWorkShift& shift, const COleDateTime& midnight) {
    SplitShift s{};
    const COleDateTime start = shift.GetStart();
    const COleDateTime end = shift.GetEnd();
    s.usable = SplitTime(start, s.startHour, s.startMinute, s.startSecond) &&
               SplitTime(end, s.endHour, s.endMinute, s.endSecond);
    s.endsAtMidnight = end == midnight;
    return s;
}

// A valid date built from a day number and fields; invalid past 31 December 9999.
COleDateTime MomentOf(std::int64_t dayNumber, int hour, int minute, int second) {
    COleDateTime moment(OleDateFromParts(dayNumber, hour, minute, second));
    if (dayNumber > civil::kLastDay) {
        moment.SetStatus(COleDateTime::invalid);
    }
    return moment;
}

bool EarlierOrEqual(const COleDateTime& a, const COleDateTime& b) { return a < b || a == b; }

// Appends one shift of date `dayNumber`, cut to from..to and joined to the list's last interval.
void AppendShift(const SplitShift& shift, std::int64_t dayNumber, const COleDateTime& from,
                 const COleDateTime& to, List<COleDateTime>& times) {
    if (!shift.usable) {
        return;
    }
    COleDateTime start = MomentOf(dayNumber, shift.startHour, shift.startMinute, shift.startSecond);
    std::int64_t endDay = shift.endsAtMidnight ? dayNumber + 1 : dayNumber;
    COleDateTime end = MomentOf(endDay, shift.endHour, shift.endMinute, shift.endSecond);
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

// The seven weekday patterns, split once. Lists longer than the pool are split date by date.
class SplitWeek {
public:
    SplitWeek(CSingleCalendar& calendar, const COleDateTime& midnight) : m_midnight(midnight) {
        int used = 0;
        for (int k = 0; k < 7; ++k) {
            m_lists[k] = &calendar.GetDay(k).Shifts();
            const int n = m_lists[k]->Number();
            m_first[k] = used;
            m_pooled[k] = used + n <= kPool;
            if (m_pooled[k]) {
                for (int i = 0; i < n; ++i) {
                    m_pool[static_cast<size_t>(used++)] = Split(m_lists[k]->ShiftAt(i), midnight);
                }
            }
        }
    }

    void Append(int weekday, std::int64_t dayNumber, const COleDateTime& from,
                const COleDateTime& to, List<COleDateTime>& times) const {
        const CMultiWorkShift& list = *m_lists[weekday];
        for (int i = 0; i < list.Number(); ++i) {
            if (m_pooled[weekday]) {
                AppendShift(m_pool[static_cast<size_t>(m_first[weekday] + i)], dayNumber, from, to,
                            times);
            } else {
                AppendShift(Split(list.ShiftAt(i), m_midnight), dayNumber, from, to, times);
            }
        }
    }

private:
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

    COleDateTime day = from;
    // Reads the exceptions in key order from the first date visited on; dates only grow.
    std::optional<Exceptions::Cursor> cursor;
    std::int64_t dayNumber = 0;

    while (day < to || day == to) {
        // The date of `day` at 00:00:00; not a date when `day` is not valid or lies past
        // 31 December 9999 once rounded to the second.
        int secondOfDay = 0;
        bool valid = day.GetStatus() == COleDateTime::valid &&
                     SplitOleDate(day.m_dt, &dayNumber, &secondOfDay) &&
                     dayNumber <= civil::kLastDay;
        if (!valid) {
            day.SetStatus(COleDateTime::invalid);
        } else {
            day = COleDateTime(static_cast<double>(dayNumber));
            if (!cursor) {
                cursor.emplace(exceptions, day);
            }
            while (!cursor->AtEnd() && KeyOrder::Compare(cursor->CurrentKey(), day) < 0) {
                cursor->Next();
            }
            if (!cursor->AtEnd() && KeyOrder::Compare(cursor->CurrentKey(), day) == 0) {
                const CMultiWorkShift& shifts = cursor->CurrentValue();
                for (int i = 0; i < shifts.Number(); ++i) {
                    AppendShift(Split(shifts.ShiftAt(i), midnight), dayNumber, from, to, times);
                }
            } else {
                week.Append(static_cast<int>(civil::WeekdayOf(dayNumber)), dayNumber, from, to,
                            times);
            }
        }
        day.m_dt = FromContinuousDays(ToContinuousDays(day.m_dt) + kDayStep);
    }
}

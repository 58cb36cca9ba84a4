// The working-time list computed as its steps state it, date by date and shift by shift, every
// moment built from calendar fields through the platform's own conversions and every cut and
// join done with COleDateTime's comparisons: slow and obvious, the reference for the walk's
// every bit on any stored shift (odd ones included).
//
// One choice of the library is taken over, as its own tests fix it: a shift whose start rounds
// up to 24:00 (23:59:59.7, say) starts at the end of its day and gives nothing
// (WorkingTimeListTest.AStartThatRoundsTo24IsTheEndOfTheDay).
#pragma once

#include <cmath>

#include "platform/DateConstants.h"
#include "platform/OleAuto.h"
#include "service/Calendar.h"

namespace workcal {

// The date of `date` at the hour, minute and second of `time` (-1 each when `time` is not
// valid), as the platform builds a date from fields: not valid unless they round-trip.
inline COleDateTime DateAtTimeOfDay(const COleDateTime& date, const COleDateTime& time) {
    const bool valid = time.GetStatus() == COleDateTime::valid;
    COleDateTime t;
    t.SetDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), valid ? time.GetHour() : -1,
                  valid ? time.GetMinute() : -1, valid ? time.GetSecond() : -1);
    return t;
}

// One day and one second later on the continuous day scale.
inline double NextVisitedDay(double dayCount) {
    return FromContinuousDays(ToContinuousDays(dayCount) + kDayAndASecond);
}

inline bool StartsAtTheEndOfTheDay(const COleDateTime& start) {
    const double t = start.m_dt;
    return start.GetStatus() == COleDateTime::valid && t > kOleDateLowerBound &&
           t < kOleDateUpperBound && RoundedSecondOfDay(std::fabs(t - std::trunc(t))) >= 86400;
}

// Appends the intervals of calendar `calendar` in from..to to `times`, as GetCalendarTimeList's
// steps give them.
inline void TimeListStepByStep(const CSingleCalendar& calendar, const COleDateTime& from,
                               const COleDateTime& to, List<COleDateTime>& times) {
    const COleDateTime midnight = ParseMidnight();
    COleDateTime day = from;
    while (day < to || day == to) {
        const bool valid = day.GetStatus() == COleDateTime::valid;
        COleDateTime date;
        date.SetDateTime(valid ? day.GetYear() : -1, valid ? day.GetMonth() : -1,
                         valid ? day.GetDay() : -1, 0, 0, 0);
        day = date;
        if (day.GetStatus() == COleDateTime::valid) {
            const CMultiWorkShift* list = calendar.Exceptions().Find(day);
            if (list == nullptr) {
                list = &calendar.GetDay(day.GetDayOfWeek() - 1).Shifts();
            }
            for (int i = 0; i < list->Number(); ++i) {
                if (StartsAtTheEndOfTheDay(list->StartAt(i))) {
                    continue;
                }
                COleDateTime endDate = day;
                if (list->EndAt(i) == midnight) {
                    endDate.m_dt = NextVisitedDay(day.m_dt);
                }
                COleDateTime start = DateAtTimeOfDay(day, list->StartAt(i));
                COleDateTime end = DateAtTimeOfDay(endDate, list->EndAt(i));
                if (!((start < to || start == to) && (end > from || end == from))) {
                    continue;
                }
                if (start.GetStatus() == COleDateTime::valid && start < from) {
                    start = from;
                }
                if (end.GetStatus() != COleDateTime::valid) {
                    continue;
                }
                if (end > to) {
                    end = to;
                }
                if (start.GetStatus() == COleDateTime::valid && start < end) {
                    if (!times.IsEmpty() && times.GetTail().GetStatus() == COleDateTime::valid &&
                        times.GetTail() == start) {
                        times.RemoveTail();
                    } else {
                        times.AddTail(start);
                    }
                    times.AddTail(end);
                }
            }
        }
        day.m_dt = NextVisitedDay(day.m_dt);
    }
}

}  // namespace workcal

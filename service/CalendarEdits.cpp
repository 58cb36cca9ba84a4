#include "service/CalendarEdits.h"

namespace workcal {

namespace {

// Stepping through a range only ends for valid dates in the platform's range.
bool IsSteppableDate(const COleDateTime& date) {
    return date.GetStatus() == COleDateTime::valid && date.m_dt > kOleDateLowerBound &&
           date.m_dt < kOleDateUpperBound;
}

const COleDateTimeSpan kOneDay(1.0);

// Visits every date from `fromDate` to `toDate` of a live calendar, as SetCalendarException
// steps through its range.
template <typename Visit>
void ForEachDate(CCalendar& set, int id, COleDateTime fromDate, COleDateTime toDate,
                 Visit&& visit) {
    if (set.FindCalendar(id) == nullptr || !IsSteppableDate(fromDate) || !IsSteppableDate(toDate)) {
        return;
    }
    CSingleCalendar& calendar = set.Calendar(id);  // marks its working-time index stale
    for (COleDateTime day = fromDate; day <= toDate; day += kOneDay) {
        visit(calendar, day);
    }
}

}  // namespace

void ReplaceCalendarShifts(CCalendar& set, int id, DataCalendar::WeekDay day,
                           const CMultiWorkShift& shifts) {
    if (set.FindCalendar(id) == nullptr || day < DataCalendar::Sunday ||
        day > DataCalendar::Saturday) {
        return;
    }
    set.Calendar(id).GetDay(day - 1).Shifts() = shifts;
}

int ReplaceCalendarExceptions(CCalendar& set, int id, COleDateTime fromDate, COleDateTime toDate,
                              const CMultiWorkShift& shifts) {
    int hadShifts = 0;
    ForEachDate(set, id, fromDate, toDate, [&](CSingleCalendar& calendar, COleDateTime day) {
        const CMultiWorkShift* before = calendar.Exceptions().Find(day);
        if (before != nullptr && !before->IsEmpty()) {
            ++hadShifts;
        }
        // A removed entry comes back with its old list: the assignment replaces that too.
        calendar.Exception(day) = shifts;
    });
    return hadShifts;
}

int RemoveCalendarExceptions(CCalendar& set, int id, COleDateTime fromDate, COleDateTime toDate) {
    int removed = 0;
    ForEachDate(set, id, fromDate, toDate, [&](CSingleCalendar& calendar, COleDateTime day) {
        if (calendar.Exceptions().Remove(day)) {
            ++removed;
        }
    });
    return removed;
}

}  // namespace workcal

// Exceptions: spreading one over a range of dates, folding them back into ranges, the shifts of
// one date, and giving selected dates back to their weekly pattern.
#include <cmath>

#include "service/Calendar.h"

namespace workcal {

namespace {

// The platform's dates run from 1 January 100 to 31 December 9999. Outside that range, or for
// a date that is not valid, stepping through a range would never end.
bool IsSteppableDate(const COleDateTime& date) {
    return date.GetStatus() == COleDateTime::valid && date.m_dt > kOleDateLowerBound &&
           date.m_dt < kOleDateUpperBound;
}

const COleDateTimeSpan kOneDay(1.0);
// The next date is at most this far after a date.
const COleDateTimeSpan kNextDateAtMost(kDayAndASecond);

}  // namespace

void CCalendar::SetCalendarException(int calendarId, COleDateTime fromDate, COleDateTime toDate,
                                     COleDateTime fromTime, COleDateTime toTime) {
    CSingleCalendar* calendar = liveCalendar(calendarId);
    if (calendar == nullptr || !IsSteppableDate(fromDate) || !IsSteppableDate(toDate)) {
        return;
    }
    markCalendarChanged(calendarId);
    const bool nonWorking = fromTime == toTime;
    for (COleDateTime day = fromDate; day <= toDate; day += kOneDay) {
        CMultiWorkShift& shifts = calendar->Exception(day);
        if (!nonWorking) {
            shifts.Add(fromTime, toTime);
        }
    }
}

void CCalendar::GetCalendarExceptionDates(int calendarId, Array<COleDateTime>& fromDates,
                                          Array<COleDateTime>& toDates) {
    fromDates.RemoveAll();
    toDates.RemoveAll();
    CSingleCalendar* calendar = liveCalendar(calendarId);
    if (calendar == nullptr || calendar->Exceptions().GetCount() == 0) {
        return;
    }
    bool inRange = false;
    COleDateTime rangeStart;
    COleDateTime previous;
    CMultiWorkShift rangeShifts;
    calendar->Exceptions().ForEach([&](const COleDateTime& key, const CMultiWorkShift& shifts) {
        if (key.GetStatus() != COleDateTime::valid || std::isnan(key.m_dt)) {
            return;  // only real dates fold into ranges: a day count that is no number is none
        }
        if (inRange) {
            // A new range starts after a gap of at least one date, or where the shifts differ
            // from those of the range's first date.
            COleDateTime next = previous + kNextDateAtMost;
            if (key > next || shifts != rangeShifts) {
                toDates.Add(previous);
                fromDates.Add(rangeStart);
                rangeStart = key;
                rangeShifts = shifts;
            }
        } else {
            inRange = true;
            rangeStart = key;
            rangeShifts = shifts;
        }
        previous = key;
    });
    if (inRange) {
        toDates.Add(previous);
        fromDates.Add(rangeStart);
    }
}

void CCalendar::GetCalendarExceptionTimes(int calendarId, bool& working, COleDateTime date,
                                          Array<COleDateTime>& fromTimes,
                                          Array<COleDateTime>& toTimes) {
    fromTimes.RemoveAll();
    toTimes.RemoveAll();
    working = false;
    CSingleCalendar* calendar = liveCalendar(calendarId);
    if (calendar == nullptr) {
        return;
    }
    const CMultiWorkShift* shifts = calendar->Exceptions().Find(date);
    if (shifts == nullptr) {
        return;
    }
    for (int i = 0; i < shifts->Number(); ++i) {
        fromTimes.Add(shifts->StartAt(i));
        toTimes.Add(shifts->EndAt(i));
        working = true;
    }
}

void CCalendar::RemoveSelectedExceptions() {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr) {
        return;
    }
    for (int i = 0; i < CSingleCalendar::kGridCells; ++i) {
        CGridCell& cell = calendar->Grid(i);
        if (cell.IsSelected() && cell.m_date.GetStatus() == COleDateTime::valid) {
            calendar->Exceptions().Remove(cell.m_date);
        }
    }
    markCalendarChanged(m_currentCalendar);
    update_cells();
    m_updated = false;
}

}  // namespace workcal

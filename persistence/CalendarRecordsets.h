// The three recordsets over the calendar tables:
//   CalendarSummary             one row per calendar (id, name)
//   CalendarWorkingTimeSummary  the weekly pattern: a row per calendar and weekday, five shifts
//   CalendarExceptionSummary    a row per range of exception dates, five shifts
// Each is opened through its parameterised query and re-positioned on one calendar at a time
// by OpenForCalendar.
#pragma once

#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "platform/dao/DaoRecordset.h"
#include "service/Calendar.h"

namespace workcal {

class CCalendarSet : public CDaoRecordset {
public:
    explicit CCalendarSet(CDaoDatabase* pDatabase = nullptr);
    DECLARE_DYNAMIC(CCalendarSet)
    ~CCalendarSet() override;

    long m_CalendarID;
    CString m_CalendarName;
    long m_pCalendarID;

    CString GetDefaultDBName() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    // Opens (or re-runs) the query on `database` for calendar `calendarId`, -1 for all.
    virtual BOOL OpenForCalendar(CDaoDatabase* database, long calendarId);
};

class CCalendarWorkingTimesSet : public CDaoRecordset {
public:
    explicit CCalendarWorkingTimesSet(CDaoDatabase* pDatabase = nullptr);
    DECLARE_DYNAMIC(CCalendarWorkingTimesSet)
    ~CCalendarWorkingTimesSet() override;

    long m_CalendarID;
    long m_DayOfWeek;
    BOOL m_Working;
    COleDateTime m_FromTime1;
    COleDateTime m_ToTime1;
    COleDateTime m_FromTime2;
    COleDateTime m_ToTime2;
    COleDateTime m_FromTime3;
    COleDateTime m_ToTime3;
    COleDateTime m_FromTime4;
    COleDateTime m_ToTime4;
    COleDateTime m_FromTime5;
    COleDateTime m_ToTime5;
    long m_pCalendarID;
    long m_pDay;

    CString GetDefaultDBName() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    // Opens (or re-runs) the query for one calendar and weekday `day` (1 = Sunday), -1 for all.
    virtual BOOL OpenForCalendar(CDaoDatabase* database, long calendarId, long day);
};

class CCalendarExceptionSet : public CDaoRecordset {
public:
    explicit CCalendarExceptionSet(CDaoDatabase* pDatabase = nullptr);
    DECLARE_DYNAMIC(CCalendarExceptionSet)
    ~CCalendarExceptionSet() override;

    long m_CalendarID;
    COleDateTime m_FromDate;
    COleDateTime m_ToDate;
    BOOL m_Working;
    COleDateTime m_FromTime1;
    COleDateTime m_ToTime1;
    COleDateTime m_FromTime2;
    COleDateTime m_ToTime2;
    COleDateTime m_FromTime3;
    COleDateTime m_ToTime3;
    COleDateTime m_FromTime4;
    COleDateTime m_ToTime4;
    COleDateTime m_FromTime5;
    COleDateTime m_ToTime5;
    long m_pCalendarID;

    CString GetDefaultDBName() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    virtual BOOL OpenForCalendar(CDaoDatabase* database, long calendarId);
};

// The i-th (0..4) shift slot of a row of either shift table: its FromTime and ToTime members.
struct ShiftSlot {
    COleDateTime* from;
    COleDateTime* to;
};
template <typename ShiftRecordset>
ShiftSlot SlotOf(ShiftRecordset& set, int i) {
    const ShiftSlot slots[CCalendar::kWorkShiftBoxes] = {{&set.m_FromTime1, &set.m_ToTime1},
                                                         {&set.m_FromTime2, &set.m_ToTime2},
                                                         {&set.m_FromTime3, &set.m_ToTime3},
                                                         {&set.m_FromTime4, &set.m_ToTime4},
                                                         {&set.m_FromTime5, &set.m_ToTime5}};
    return slots[i];
}

// A shift that runs round the clock, 00:00 to 24:00, has two equal times of day, which an
// exception slot would read as no shift. Its end is stored as 00:00 of the day after the zero
// date (1899-12-31 00:00): a reader that takes the time of day of each value, as the library
// always did, still reads the slot without error, and the load reads it as 24:00 again.
const COleDateTime& RoundTheClockEnd();
// The ToTime to store for a shift of an exception date.
COleDateTime StoredExceptionEnd(const COleDateTime& start, const COleDateTime& end);
// A stored ToTime as the end of a shift: RoundTheClockEnd means midnight, the end of the day.
COleDateTime LoadedEnd(const COleDateTime& stored);

}  // namespace workcal

// The calendars' time zones as a project database keeps them: the table CalendarTimeZone, one
// row per calendar that has a zone (CalendarID, TimeZone: the zone's name, as "Europe/Berlin").
// A calendar without a row is floating. The table is ours, beside the three calendar tables,
// which keep their columns: a host that knows only those reads every calendar as before (as
// floating). init makes the table, init --add-missing adds it to an older database; a database
// without it has floating calendars only.
//
// Rows are read joined with CalendarSummary, as the shift rows are: a row of an id that has no
// calendar is never read. A save writes the rows of the calendars it writes and removes the rows
// of ids without a calendar (RemoveTimeZoneRowsOfNoCalendar), so a newly drawn id never meets a
// stale zone.
#pragma once

#include <string>

#include "persistence/CalendarSnapshot.h"
#include "platform/String.h"
#include "platform/dao/DaoDatabase.h"
#include "platform/dao/DaoRecordset.h"

namespace workcal {

inline constexpr const wchar_t* kCalendarTimeZoneTable = L"CalendarTimeZone";

// The table is there.
bool CalendarTimeZoneTableExists(CDaoDatabase& database);
// Makes the table (with CalendarID unique) in one transaction unless it is there; true when it
// made it. An engine error throws CDaoException* and leaves the database as it was.
bool CreateCalendarTimeZoneTable(CDaoDatabase& database);

class CCalendarTimeZoneSet : public CDaoRecordset {
public:
    explicit CCalendarTimeZoneSet(CDaoDatabase* pDatabase = nullptr);
    DECLARE_DYNAMIC(CCalendarTimeZoneSet)
    ~CCalendarTimeZoneSet() override;

    long m_CalendarID;
    CString m_TimeZone;
    long m_pCalendarID;

    CString GetDefaultDBName() override;
    CString GetDefaultSQL() override;
    void DoFieldExchange(CDaoFieldExchange* pFX) override;

    // Opens (or re-runs) the query on `database` for calendar `calendarId`, -1 for all.
    virtual BOOL OpenForCalendar(CDaoDatabase* database, long calendarId);
};

// The digest of the current row, and of the row a save writes for a zone: a zone row adds to
// its calendar's stored digest, so that a change of zone by someone else is a change of the
// calendar.
RowDigest StoredRow(CCalendarTimeZoneSet& set);
RowDigest TimeZoneRow(const std::string& zone);

// Deletes the rows of ids that have no CalendarSummary row (and rows without an id); the number
// deleted. Where there are none it only reads. An engine error throws CDaoException*.
int RemoveTimeZoneRowsOfNoCalendar(CDaoDatabase& database);

}  // namespace workcal

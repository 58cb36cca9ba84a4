#include "persistence/StoredCalendarRows.h"

#include "persistence/CalendarRecordsets.h"
#include "persistence/CalendarTimeZoneRows.h"

namespace workcal {

namespace {

// Deletes every row the open recordset holds; the number deleted.
int DeleteAll(CDaoRecordset& rows) {
    int deleted = 0;
    while (!rows.IsEOF()) {
        rows.Delete();
        ++deleted;
        // Delete does not advance, so the walk has to step off the deleted row itself.
        rows.MoveNext();
    }
    return deleted;
}

// Closes the recordset, if open, however the operation ends.
struct Closing {
    CDaoRecordset& rows;
    ~Closing() {
        if (rows.IsOpen()) {
            rows.Close();
        }
    }
};

}  // namespace

int RenameStoredCalendar(CDaoDatabase& database, int id, const CString& name) {
    CCalendarSet calendars;
    Closing closing{calendars};
    if (!calendars.OpenForCalendar(&database, id)) {
        return -1;
    }
    int renamed = 0;
    for (; !calendars.IsEOF(); calendars.MoveNext()) {
        calendars.Edit();
        calendars.m_CalendarName = name;
        calendars.Update();
        ++renamed;
    }
    return renamed;
}

int DeleteStoredCalendar(CDaoDatabase& database, int id) {
    CCalendarExceptionSet exceptions;
    CCalendarWorkingTimesSet week;
    CCalendarSet calendars;
    Closing closeExceptions{exceptions};
    Closing closeWeek{week};
    Closing closeCalendars{calendars};
    if (!exceptions.OpenForCalendar(&database, id) || !week.OpenForCalendar(&database, id, -1) ||
        !calendars.OpenForCalendar(&database, id)) {
        return -1;
    }
    // Its time zone's row too, where the database keeps zones (before the calendar's row, to
    // which it is joined).
    int zones = 0;
    if (CalendarTimeZoneTableExists(database)) {
        CCalendarTimeZoneSet zone;
        Closing closeZone{zone};
        if (!zone.OpenForCalendar(&database, id)) {
            return -1;
        }
        zones = DeleteAll(zone);
    }
    return DeleteAll(exceptions) + DeleteAll(week) + zones + DeleteAll(calendars);
}

}  // namespace workcal

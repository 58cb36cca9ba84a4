// CFacilityCalendar: the calendar set bound to the host's project database. loadCalendars
// reads the three calendar tables into the set; saveCalendars writes the set back.
//
// A load reads one consistent state (one read transaction) and replaces, calendar by calendar,
// what it has read completely; calendars that exist only in memory stay. A save is one
// transaction: it is kept whole or not at all, and its message boxes are shown after the commit
// or the rollback, so that no lock is held while a person reads them.
#pragma once

#include "persistence/CalendarRecordsets.h"
#include "platform/dao/DaoDatabase.h"
#include "service/Calendar.h"

class CFacilityCalendar : public CCalendar {
public:
    // An empty set that can be queried and edited but neither loaded nor saved.
    CFacilityCalendar();
    // An empty set on the host's database (not owned). Reads nothing.
    explicit CFacilityCalendar(CDaoDatabase* database);
    // The copy refers to the same database and has recordsets of its own.
    CFacilityCalendar(const CFacilityCalendar& other);
    CFacilityCalendar& operator=(const CFacilityCalendar& other);
    ~CFacilityCalendar() override;

    void loadCalendars() override;
    void saveCalendars() override;

private:
    bool canUseDatabase() const;
    // Makes the three recordsets, each on no database (OpenForCalendar supplies it).
    void createRecordsets();
    void closeRecordsets();
    // Reads the rows of the calendar the calendar recordset stands on into `into`; false when
    // one of the shift recordsets cannot be opened.
    bool readCalendar(long id, const CString& name, CCalendar& into);
    // Gives calendar `id` of this set the content read into `fresh`.
    void adoptCalendar(int id, const CString& name, CSingleCalendar& fresh);
    void saveAll();
    // Saves one calendar in its three steps; false when the save must stop.
    bool saveCalendar(int id, const CString& name);
    // Adds the calendar's row if it has none; false when that fails.
    bool saveCalendarRow(int id, const CString& name);
    // Writes the weekday rows; a failed write skips the remaining weekdays.
    void saveWeeklyPattern(int id);
    // Replaces the stored exception ranges; false when the recordset cannot be opened.
    bool saveExceptions(int id);

    CDaoDatabase* m_database;
    CCalendarSet* m_calendarSet;
    CCalendarWorkingTimesSet* m_workingTimesSet;
    CCalendarExceptionSet* m_exceptionSet;
};

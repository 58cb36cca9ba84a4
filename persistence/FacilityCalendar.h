// CFacilityCalendar: the calendar set bound to the host's project database. loadCalendars
// reads the three calendar tables into the set; saveCalendars writes the set back.
//
// A load reads one consistent state (one read transaction) and replaces, calendar by calendar,
// what it has read completely; calendars that exist only in memory stay. A save is one
// transaction: it is kept whole or not at all, and its message boxes are shown after the commit
// or the rollback, so that no lock is held while a person reads them.
//
// Several programs may share one database. The set remembers each calendar's stored rows as it
// last loaded or saved them; inside the save's transaction it reads what is stored now (one
// query per table) and leaves alone every loaded calendar that someone else changed since:
// unchanged in memory, it stays as the other writer stored it; changed in memory too, the save
// says that these changes were not saved. Calendars it did not load are written as they are.
#pragma once

#include <map>
#include <vector>

#include "persistence/CalendarRecordsets.h"
#include "persistence/CalendarSnapshot.h"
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

    // A stored row that the last load skipped, or that it found more than once: a person
    // should see it before a save cleans it away.
    struct LoadNote {
        bool hasCalendar;  // false for a row without a CalendarID
        int calendar;
        CString row;     // which row, in words
        CString reason;  // why it was skipped, or what a duplicate does
        bool skipped;    // skipped, or else a duplicate
    };
    const std::vector<LoadNote>& GetLoadNotes() const { return m_loadNotes; }

private:
    // One calendar's stored rows as the save read them (each row's place in the recordset
    // opened on every row, and its text), or as the save leaves them.
    struct StoredCalendar {
        using Row = std::pair<long, RowDigest>;  // position (-1: added by this save), digest
        std::vector<RowDigest> calendarRows;
        std::vector<Row> weekRows[7];          // by weekday 1 (Sunday) to 7, in the order read
        std::vector<RowDigest> otherWeekRows;  // with a DayOfWeek outside 1 to 7
        std::vector<Row> exceptionRows;
        RowsDigest Digest() const;
    };
    using StoredCalendars = std::map<int, StoredCalendar>;

    bool canUseDatabase() const;
    // Makes the three recordsets, each on no database (OpenForCalendar supplies it).
    void createRecordsets();
    void closeRecordsets();
    // Reads the rows of the calendar the calendar recordset stands on into `into`; false when
    // one of the shift recordsets cannot be opened. `rows` receives the rows read.
    bool readCalendar(long id, const CString& name, CCalendar& into, RowsDigest* rows);
    void noteSkipped(int id, const CString& row, const CString& reason);
    // Gives calendar `id` of this set the content read into `fresh`.
    void adoptCalendar(int id, const CString& name, CSingleCalendar& fresh);
    // Opens the three recordsets on every stored row and sorts them by calendar; false (the
    // error shown) when a table cannot be read.
    bool readStored(StoredCalendars* stored);
    // Decides calendar by calendar and writes; `written` receives the calendars written, each
    // with its rows as the save leaves them.
    void saveAll(const StoredCalendars& stored, StoredCalendars* written);
    // saveAll with the writes sent together and no savepoints: true when it went through;
    // false, with the transaction rolled back, when a write failed.
    bool saveTogether(const StoredCalendars& stored, StoredCalendars* written);
    // Saves one calendar in its three steps, keeping `rows` up to date with each write; false
    // when the save must stop.
    bool saveCalendar(int id, const CString& name, StoredCalendar* rows);
    // Adds the calendar's row if it has none; false when that fails.
    bool saveCalendarRow(int id, const CString& name, StoredCalendar* rows);
    // Writes the weekday rows; a failed write skips the remaining weekdays.
    void saveWeeklyPattern(int id, StoredCalendar* rows);
    // Replaces the stored exception ranges, all or none.
    void saveExceptions(int id, const CString& name, StoredCalendar* rows);

    CDaoDatabase* m_database;
    CCalendarSet* m_calendarSet;
    CCalendarWorkingTimesSet* m_workingTimesSet;
    CCalendarExceptionSet* m_exceptionSet;
    std::map<int, CalendarSnapshot> m_snapshots;  // by id: as this set last loaded or saved it
    std::vector<LoadNote> m_loadNotes;            // of the last load
};

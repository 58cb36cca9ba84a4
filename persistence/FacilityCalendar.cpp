// CFacilityCalendar: construction, copying and loading.
#include "persistence/FacilityCalendar.h"

#include "platform/MessageBox.h"

namespace {

// Ends the load's read transaction, and closes the three recordsets, on every way out.
class LoadScope {
public:
    LoadScope(CDaoDatabase* database, bool transaction, CDaoRecordset* calendars,
              CDaoRecordset* exceptions, CDaoRecordset* weeks)
        : m_database(database),
          m_transaction(transaction),
          m_recordsets{calendars, exceptions, weeks} {}
    ~LoadScope() {
        for (CDaoRecordset* set : m_recordsets) {
            if (set != nullptr && set->IsOpen()) {
                set->Close();
            }
        }
        if (m_transaction) {
            m_database->Rollback();  // it only read
        }
    }
    // An empty calendar table: its recordset stays open, to be re-run by the next load.
    void KeepCalendarRecordsetOpen() { m_recordsets[0] = nullptr; }
    LoadScope(const LoadScope&) = delete;
    LoadScope& operator=(const LoadScope&) = delete;

private:
    CDaoDatabase* m_database;
    bool m_transaction;
    CDaoRecordset* m_recordsets[3];  // closed in this order
};

}  // namespace

CFacilityCalendar::CFacilityCalendar()
    : m_database(nullptr),
      m_calendarSet(nullptr),
      m_workingTimesSet(nullptr),
      m_exceptionSet(nullptr) {}

CFacilityCalendar::CFacilityCalendar(CDaoDatabase* database)
    : m_database(database),
      m_calendarSet(nullptr),
      m_workingTimesSet(nullptr),
      m_exceptionSet(nullptr) {
    createRecordsets();
}

void CFacilityCalendar::createRecordsets() {
    m_calendarSet = new CCalendarSet(nullptr);
    m_workingTimesSet = new CCalendarWorkingTimesSet(nullptr);
    m_exceptionSet = new CCalendarExceptionSet(nullptr);
}

CFacilityCalendar::CFacilityCalendar(const CFacilityCalendar& other)
    : CCalendar(other),
      m_database(other.m_database),
      m_calendarSet(nullptr),
      m_workingTimesSet(nullptr),
      m_exceptionSet(nullptr) {
    if (other.m_calendarSet != nullptr) {
        createRecordsets();
    }
}

CFacilityCalendar& CFacilityCalendar::operator=(const CFacilityCalendar& other) {
    if (this == &other) {
        return *this;
    }
    CCalendar::operator=(other);
    m_database = other.m_database;
    // The target keeps its own recordsets; one built without gets some when the source has.
    if (m_calendarSet == nullptr && other.m_calendarSet != nullptr) {
        createRecordsets();
    }
    return *this;
}

CFacilityCalendar::~CFacilityCalendar() {
    delete m_calendarSet;
    delete m_workingTimesSet;
    delete m_exceptionSet;
}

bool CFacilityCalendar::canUseDatabase() const {
    return m_database != nullptr && m_calendarSet != nullptr && m_workingTimesSet != nullptr &&
           m_exceptionSet != nullptr;
}

void CFacilityCalendar::closeRecordsets() {
    if (m_calendarSet->IsOpen()) {
        m_calendarSet->Close();
    }
    if (m_exceptionSet->IsOpen()) {
        m_exceptionSet->Close();
    }
    if (m_workingTimesSet->IsOpen()) {
        m_workingTimesSet->Close();
    }
}

void CFacilityCalendar::loadCalendars() {
    if (!canUseDatabase()) {
        return;
    }
    // One read transaction, so that a save by another process is seen whole or not at all.
    bool transaction = false;
    if (m_database->IsOpen()) {
        try {
            m_database->BeginTrans(DaoTransaction::read);
            transaction = true;
        } catch (CDaoException* e) {
            ReportDaoException(e);
            return;
        }
    }
    LoadScope scope(m_database, transaction, m_calendarSet, m_exceptionSet, m_workingTimesSet);
    if (!m_calendarSet->OpenForCalendar(m_database, -1)) {
        return;
    }
    if (m_calendarSet->IsEOF()) {
        AfxMessageBox(L"No Calendar.", MB_OK);
        scope.KeepCalendarRecordsetOpen();
        return;
    }
    while (!m_calendarSet->IsEOF()) {
        const long id = m_calendarSet->m_CalendarID;
        const CString name = m_calendarSet->m_CalendarName;
        CCalendar fresh;
        if (!readCalendar(id, name, fresh)) {
            break;  // this calendar stays as it was; the later ones are not read
        }
        adoptCalendar(static_cast<int>(id), name, fresh.Calendar(static_cast<int>(id)));
        m_calendarSet->MoveNext();
    }
}

bool CFacilityCalendar::readCalendar(long id, const CString& name, CCalendar& into) {
    const int calendar = static_cast<int>(id);
    into.AddNewCalendar(calendar, name, false);
    if (!m_workingTimesSet->OpenForCalendar(m_database, id, -1) ||
        !m_exceptionSet->OpenForCalendar(m_database, id)) {
        return false;
    }

    CCalendarWorkingTimesSet& week = *m_workingTimesSet;
    for (; !week.IsEOF(); week.MoveNext()) {
        if (!week.m_Working || week.m_DayOfWeek < 1 || week.m_DayOfWeek > 7) {
            continue;  // a free day's row holds no shifts, whatever times it keeps
        }
        const auto day = static_cast<DataCalendar::WeekDay>(week.m_DayOfWeek);
        for (int slot = 0; slot < 5; ++slot) {
            const ShiftSlot s = SlotOf(week, slot);
            if (!week.IsFieldNull(s.from) && !week.IsFieldNull(s.to)) {
                into.SetCalendarShift(calendar, day, *s.from, *s.to);
            }
        }
    }

    CCalendarExceptionSet& exceptions = *m_exceptionSet;
    const COleDateTime midnight(0.0);
    for (; !exceptions.IsEOF(); exceptions.MoveNext()) {
        if (exceptions.IsFieldNull(&exceptions.m_FromDate) ||
            exceptions.IsFieldNull(&exceptions.m_ToDate)) {
            continue;
        }
        const COleDateTime from = exceptions.m_FromDate;
        const COleDateTime to = exceptions.m_ToDate;
        // Equal times give every date of the range an entry, non-working until a shift comes.
        into.SetCalendarException(calendar, from, to, midnight, midnight);
        for (int slot = 0; slot < 5; ++slot) {
            const ShiftSlot s = SlotOf(exceptions, slot);
            if (!exceptions.IsFieldNull(s.from) && !exceptions.IsFieldNull(s.to)) {
                into.SetCalendarException(calendar, from, to, *s.from, *s.to);
            }
        }
    }
    return true;
}

void CFacilityCalendar::adoptCalendar(int id, const CString& name, CSingleCalendar& fresh) {
    const bool known = Calendars().Contains(id);
    const bool used = known && Calendar(id).IsUsed();
    AddNewCalendar(id, name, false);  // named, not modified, and the current calendar
    // The weekly lists and exceptions move over; the month grid is not rebuilt by a load.
    CSingleCalendar& target = Calendar(id);
    for (int k = 0; k < 7; ++k) {
        target.GetDay(k).Shifts() = fresh.GetDay(k).Shifts();
    }
    target.Exceptions().Swap(fresh.Exceptions());
    target.SetName(name);
    target.SetModified(false);
    target.SetUsed(used);  // the host's "in use" mark survives a reload
}

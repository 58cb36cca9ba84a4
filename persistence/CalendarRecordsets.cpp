/*
 * Three recordsets run parameterised queries over the calendar tables, and the conversions at the
 * end keep a round-the-clock exception distinct from an empty slot. Each OpenForCalendar rejects
 * an unusable database, stores the database and the query parameters in members, and only then
 * calls Reopen, because the query takes its parameters from those members through DoFieldExchange.
 * A recordset's SQL, its exchange calls and the counts set in its constructor have to change
 * together.
 */
#include "persistence/CalendarRecordsets.h"

#include "model/WorkShift.h"
#include "platform/MessageBox.h"

namespace workcal {

IMPLEMENT_DYNAMIC(CCalendarSet, CDaoRecordset)
IMPLEMENT_DYNAMIC(CCalendarWorkingTimesSet, CDaoRecordset)
IMPLEMENT_DYNAMIC(CCalendarExceptionSet, CDaoRecordset)

namespace {

const wchar_t kDefaultDBName[] = L"D:\\DEVELOP\\Database\\New\\Project.tmp";

// The steps every OpenForCalendar shares once its parameters are set: re-run an open query,
// else open it; an error while opening is shown and answers false.
BOOL Reopen(CDaoRecordset& set) {
    if (set.IsOpen()) {
        // Requery runs the query again with the current parameter members, so moving to another
        // calendar needs no new Open. A set that cannot restart is closed and falls through to the
        // Open below.
        if (set.CanRestart()) {
            set.Requery();  // an error here reaches the caller
            return TRUE;
        }
        set.Close();
    }
    try {
        // The null SQL makes Open ask GetDefaultSQL for the query, and the default type makes it
        // use m_nDefaultType, a dynaset in all three classes.
        set.Open(AFX_DAO_USE_DEFAULT_TYPE, nullptr, 0);
    } catch (CDaoException* e) {
        ReportDaoException(e);
        return FALSE;
    }
    return TRUE;
}

// Steps 1 and 2 of every OpenForCalendar: a database that is there and open.
bool Usable(CDaoDatabase* database) {
    if (database == nullptr) {
        // A null database fails silently; only a closed one shows a message.
        return false;
    }
    if (!database->IsOpen()) {
        AfxMessageBox(L"Database file is not opend yet!", MB_OK, 0);
        return false;
    }
    return true;
}

void ExchangeTimes(CDaoFieldExchange* pFX, COleDateTime* times[10]) {
    // The order must match the pointer arrays built by the callers: slot n, counted from 0, has
    // its start at index 2n and its end at 2n+1, so [FromTime3] is index 4.
    static const wchar_t* const kNames[10] = {
        L"[FromTime1]", L"[ToTime1]",   L"[FromTime2]", L"[ToTime2]",   L"[FromTime3]",
        L"[ToTime3]",   L"[FromTime4]", L"[ToTime4]",   L"[FromTime5]", L"[ToTime5]"};
    for (int i = 0; i < 10; ++i) {
        DFX_DateTime(pFX, kNames[i], *times[i], AFX_DAO_ENABLE_FIELD_CACHE);
    }
}

}  // namespace

// --- CCalendarSet ---

CCalendarSet::CCalendarSet(CDaoDatabase* pDatabase)
    : CDaoRecordset(pDatabase), m_CalendarID(0), m_pCalendarID(0) {
    // These counts must equal the exchange calls in DoFieldExchange: two output columns and one
    // parameter.
    m_nFields = 2;
    m_nParams = 1;
    m_nDefaultType = dbOpenDynaset;
}

CCalendarSet::~CCalendarSet() = default;

CString CCalendarSet::GetDefaultDBName() {
    return kDefaultDBName;
}

CString CCalendarSet::GetDefaultSQL() {
    // With pCalendarID 3 only the row with ID 3 matches; with -1 the second condition holds for
    // every row.
    return CString(L"PARAMETERS pCalendarID Long; ") + L"SELECT * " + L"FROM CalendarSummary " +
           L"WHERE pCalendarID=CalendarSummary.CalendarID OR pCalendarID=-1; ";
}

void CCalendarSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Long(pFX, L"[CalendarID]", m_CalendarID, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, L"[CalendarName]", m_CalendarName, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    // SetFieldType governs the calls after it, so the parameter must follow this switch; its name
    // has to match the PARAMETERS clause.
    pFX->SetFieldType(CDaoFieldExchange::param);
    DFX_Long(pFX, L"pCalendarID", m_pCalendarID, AFX_DAO_ENABLE_FIELD_CACHE);
}

BOOL CCalendarSet::OpenForCalendar(CDaoDatabase* database, long calendarId) {
    if (!Usable(database)) {
        return FALSE;
    }
    m_pDatabase = database;
    m_pCalendarID = calendarId;
    return Reopen(*this);
}

// --- CCalendarWorkingTimesSet ---

CCalendarWorkingTimesSet::CCalendarWorkingTimesSet(CDaoDatabase* pDatabase)
    : CDaoRecordset(pDatabase),
      m_CalendarID(0),
      m_DayOfWeek(0),
      m_Working(FALSE),
      m_pCalendarID(0),
      m_pDay(1) {
    // Three columns of its own plus the ten times; the parameters are pCalendarID and pDay.
    m_nFields = 13;
    m_nParams = 2;
    m_nDefaultType = dbOpenDynaset;
}

CCalendarWorkingTimesSet::~CCalendarWorkingTimesSet() = default;

CString CCalendarWorkingTimesSet::GetDefaultDBName() {
    return kDefaultDBName;
}

CString CCalendarWorkingTimesSet::GetDefaultSQL() {
    // Here -1 is a wildcard for pDay only. The join limits the result to calendars present in
    // CalendarSummary, and selecting one table's columns keeps CalendarID from appearing twice.
    return CString(L"PARAMETERS pCalendarID Long, pDay Long; ") +
           L"SELECT CalendarWorkingTimeSummary.* " +
           L"FROM CalendarSummary INNER JOIN CalendarWorkingTimeSummary ON " +
           L"CalendarSummary.CalendarID = CalendarWorkingTimeSummary.CalendarID " +
           L"WHERE CalendarSummary.CalendarID=pCalendarID and " +
           L"(CalendarWorkingTimeSummary.DayOfWeek=pDay OR pDay = -1);";
}

void CCalendarWorkingTimesSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Long(pFX, L"[CalendarID]", m_CalendarID, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Long(pFX, L"[DayOfWeek]", m_DayOfWeek, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Bool(pFX, L"[Working]", m_Working, AFX_DAO_ENABLE_FIELD_CACHE);
    COleDateTime* times[10] = {&m_FromTime1, &m_ToTime1,   &m_FromTime2, &m_ToTime2,   &m_FromTime3,
                               &m_ToTime3,   &m_FromTime4, &m_ToTime4,   &m_FromTime5, &m_ToTime5};
    ExchangeTimes(pFX, times);
    pFX->SetFieldType(CDaoFieldExchange::param);
    DFX_Long(pFX, L"pCalendarID", m_pCalendarID, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Long(pFX, L"pDay", m_pDay, AFX_DAO_ENABLE_FIELD_CACHE);
}

BOOL CCalendarWorkingTimesSet::OpenForCalendar(CDaoDatabase* database, long calendarId, long day) {
    if (!Usable(database)) {
        return FALSE;
    }
    m_pDatabase = database;
    m_pCalendarID = calendarId;
    m_pDay = day;
    return Reopen(*this);
}

// --- CCalendarExceptionSet ---

CCalendarExceptionSet::CCalendarExceptionSet(CDaoDatabase* pDatabase)
    : CDaoRecordset(pDatabase), m_CalendarID(0), m_Working(FALSE), m_pCalendarID(0) {
    // One column more than the weekly set, because a pair of dates replaces the weekday: 4 + 10.
    m_nFields = 14;
    m_nParams = 1;
    m_nDefaultType = dbOpenDynaset;
}

CCalendarExceptionSet::~CCalendarExceptionSet() = default;

CString CCalendarExceptionSet::GetDefaultDBName() {
    return kDefaultDBName;
}

CString CCalendarExceptionSet::GetDefaultSQL() {
    // This query has no wildcard, so exceptions are read for one calendar at a time.
    return CString(L"PARAMETERS pCalendarID Long; ") + L"SELECT CalendarExceptionSummary.* " +
           L" FROM CalendarExceptionSummary INNER JOIN CalendarSummary ON " +
           L"CalendarExceptionSummary.CalendarID = CalendarSummary.CalendarID " +
           L"WHERE pCalendarID=CalendarSummary.CalendarID; ";
}

void CCalendarExceptionSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Long(pFX, L"[CalendarID]", m_CalendarID, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_DateTime(pFX, L"[FromDate]", m_FromDate, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_DateTime(pFX, L"[ToDate]", m_ToDate, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Bool(pFX, L"[Working]", m_Working, AFX_DAO_ENABLE_FIELD_CACHE);
    COleDateTime* times[10] = {&m_FromTime1, &m_ToTime1,   &m_FromTime2, &m_ToTime2,   &m_FromTime3,
                               &m_ToTime3,   &m_FromTime4, &m_ToTime4,   &m_FromTime5, &m_ToTime5};
    ExchangeTimes(pFX, times);
    pFX->SetFieldType(CDaoFieldExchange::param);
    DFX_Long(pFX, L"pCalendarID", m_pCalendarID, AFX_DAO_ENABLE_FIELD_CACHE);
}

BOOL CCalendarExceptionSet::OpenForCalendar(CDaoDatabase* database, long calendarId) {
    if (!Usable(database)) {
        return FALSE;
    }
    m_pDatabase = database;
    m_pCalendarID = calendarId;
    return Reopen(*this);
}

const COleDateTime& RoundTheClockEnd() {
    // Day count 1.0 is a full day past the zero date, so it cannot equal a time of day, which
    // stays below 1.
    static const COleDateTime end(1.0);
    return end;
}

COleDateTime StoredExceptionEnd(const COleDateTime& start, const COleDateTime& end) {
    const COleDateTime midnight = ParseMidnight();
    // Only 00:00 to 00:00 is changed, to an end of 1.0. For 22:00 to 00:00 the start is not
    // midnight, so the end stays 00:00.
    return start == midnight && end == midnight ? RoundTheClockEnd() : end;
}

COleDateTime LoadedEnd(const COleDateTime& stored) {
    // Undoes StoredExceptionEnd: 1.0 becomes midnight again, while an end such as 17:00 passes
    // unchanged.
    return stored == RoundTheClockEnd() ? ParseMidnight() : stored;
}

}  // namespace workcal

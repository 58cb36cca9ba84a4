/*
 * Makes the table of calendar time zones, reads and digests its rows, and removes rows that no
 * calendar owns. OpenForCalendar sets the query's parameter and opens or re-runs it; StoredRow
 * then turns the current record into the digest that TimeZoneRow gives for the same name, so a
 * stored row and a written one can be compared. The cleanup opens the same recordset class with a
 * query of its own, since the default join hides the rows it looks for.
 */
#include "persistence/CalendarTimeZoneRows.h"

#include "platform/MessageBox.h"

namespace workcal {

IMPLEMENT_DYNAMIC(CCalendarTimeZoneSet, CDaoRecordset)

bool CalendarTimeZoneTableExists(CDaoDatabase& database) {
    return database.IsOpen() && database.TableExists(kCalendarTimeZoneTable);
}

bool CreateCalendarTimeZoneTable(CDaoDatabase& database) {
    // False covers both a closed database and a table that is there already.
    if (!database.IsOpen() || CalendarTimeZoneTableExists(database)) {
        return false;
    }
    database.BeginTrans(DaoTransaction::write);
    try {
        database.Execute(CString(L"CREATE TABLE CalendarTimeZone (") +
                         database.ColumnDefinition(L"CalendarID", DaoColumnType::Long) + L", " +
                         database.ColumnDefinition(L"TimeZone", DaoColumnType::Text, 255) + L")");
        // The index shares the table's transaction: if it cannot be made, the rollback takes the
        // table away too.
        database.Execute(
            L"CREATE UNIQUE INDEX CalendarTimeZone_CalendarID ON CalendarTimeZone (CalendarID)");
        database.CommitTrans();
    } catch (...) {
        database.Rollback();
        throw;
    }
    return true;
}

CCalendarTimeZoneSet::CCalendarTimeZoneSet(CDaoDatabase* pDatabase)
    : CDaoRecordset(pDatabase), m_CalendarID(0), m_pCalendarID(0) {
    m_nFields = 2;
    m_nParams = 1;
    m_nDefaultType = dbOpenDynaset;
}

CCalendarTimeZoneSet::~CCalendarTimeZoneSet() = default;

CString CCalendarTimeZoneSet::GetDefaultDBName() {
    return L"D:\\DEVELOP\\Database\\New\\Project.tmp";
}

CString CCalendarTimeZoneSet::GetDefaultSQL() {
    // The join yields a zone row once for each CalendarSummary row with its id.
    return CString(L"PARAMETERS pCalendarID Long; ") + L"SELECT CalendarTimeZone.* " +
           L"FROM CalendarTimeZone INNER JOIN CalendarSummary ON " +
           L"CalendarTimeZone.CalendarID = CalendarSummary.CalendarID " +
           L"WHERE pCalendarID=CalendarSummary.CalendarID OR pCalendarID=-1; ";
}

void CCalendarTimeZoneSet::DoFieldExchange(CDaoFieldExchange* pFX) {
    pFX->SetFieldType(CDaoFieldExchange::outputColumn);
    DFX_Long(pFX, L"[CalendarID]", m_CalendarID, AFX_DAO_ENABLE_FIELD_CACHE);
    DFX_Text(pFX, L"[TimeZone]", m_TimeZone, 255, AFX_DAO_ENABLE_FIELD_CACHE);
    pFX->SetFieldType(CDaoFieldExchange::param);
    DFX_Long(pFX, L"pCalendarID", m_pCalendarID, AFX_DAO_ENABLE_FIELD_CACHE);
}

BOOL CCalendarTimeZoneSet::OpenForCalendar(CDaoDatabase* database, long calendarId) {
    if (database == nullptr || !database->IsOpen()) {
        return FALSE;
    }
    m_pDatabase = database;
    m_pCalendarID = calendarId;
    if (IsOpen()) {
        if (CanRestart()) {
            Requery();
            return TRUE;
        }
        Close();
    }
    try {
        Open(AFX_DAO_USE_DEFAULT_TYPE, nullptr, 0);
    } catch (CDaoException* e) {
        ReportDaoException(e);
        return FALSE;
    }
    return TRUE;
}

RowDigest StoredRow(CCalendarTimeZoneSet& set) {
    // A null zone is digested as an empty name, so the two count as equal.
    return TimeZoneRow(set.IsFieldNull(&set.m_TimeZone) ? std::string()
                                                        : Utf8FromCString(set.m_TimeZone));
}

RowDigest TimeZoneRow(const std::string& zone) {
    RowDigest digest;
    digest.Add('Z');
    digest.Add(zone.data(), zone.size());
    return digest;
}

int RemoveTimeZoneRowsOfNoCalendar(CDaoDatabase& database) {
    CCalendarTimeZoneSet rows(&database);
    // The subquery leaves out null ids because in SQL a NOT IN against a list holding a null is
    // never true, and rows of missing calendars would then stay.
    rows.Open(AFX_DAO_USE_DEFAULT_TYPE,
              L"SELECT CalendarTimeZone.* FROM CalendarTimeZone WHERE CalendarTimeZone.CalendarID "
              L"IS NULL OR CalendarTimeZone.CalendarID NOT IN (SELECT CalendarID FROM "
              L"CalendarSummary WHERE CalendarID IS NOT NULL)",
              0);
    int removed = 0;
    for (; !rows.IsEOF(); rows.MoveNext()) {
        // The cursor stays on the deleted record until MoveNext, so the loop must move before it
        // deletes again.
        rows.Delete();
        ++removed;
    }
    rows.Close();
    return removed;
}

}  // namespace workcal

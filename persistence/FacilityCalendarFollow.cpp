// CFacilityCalendar: which calendars other writers changed since this set read them.
#include "persistence/FacilityCalendar.h"

namespace workcal {

namespace {

// Ends the read transaction and closes the recordsets on every way out.
class ReadScope {
public:
    ReadScope(CDaoDatabase* database, std::initializer_list<CDaoRecordset*> recordsets)
        : m_database(database), m_recordsets(recordsets) {}
    ~ReadScope() {
        for (CDaoRecordset* set : m_recordsets) {
            if (set->IsOpen()) {
                set->Close();
            }
        }
        if (m_transaction) {
            m_database->Rollback();  // it only read
        }
    }
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;
    bool m_transaction = false;

private:
    CDaoDatabase* m_database;
    std::vector<CDaoRecordset*> m_recordsets;
};

}  // namespace

bool CFacilityCalendar::FindStoredChanges(const std::vector<int>& ids,
                                          std::vector<StoredChange>* changes) {
    if (!canUseDatabase() || !m_database->IsOpen()) {
        return false;
    }
    ReadScope scope(m_database, {m_calendarSet, m_exceptionSet, m_workingTimesSet});
    try {
        if (!m_database->IsConnected() && m_database->GetTransactionDepth() == 0) {
            m_database->Reconnect();
        }
        m_database->BeginTrans(DaoTransaction::read);
        scope.m_transaction = true;
        findZoneTable();
    } catch (CDaoException* e) {
        e->Delete();
        return false;
    }
    for (const int id : ids) {
        if (FindCalendar(id) == nullptr && m_snapshots.count(id) != 0) {
            continue;  // deleted here: it stays so
        }
        // The digest of the stored rows, summed as the load sums them.
        RowsDigest rows;
        bool stored = false;
        if (!readStoredZones(id) || !m_calendarSet->OpenForCalendar(m_database, id) ||
            !m_workingTimesSet->OpenForCalendar(m_database, id, -1) ||
            !m_exceptionSet->OpenForCalendar(m_database, id)) {
            return false;
        }
        for (; !m_calendarSet->IsEOF(); m_calendarSet->MoveNext()) {
            stored = true;
            rows.Add(StoredRow(*m_calendarSet));
        }
        for (; !m_workingTimesSet->IsEOF(); m_workingTimesSet->MoveNext()) {
            rows.Add(StoredRow(*m_workingTimesSet));
        }
        for (; !m_exceptionSet->IsEOF(); m_exceptionSet->MoveNext()) {
            rows.Add(StoredRow(*m_exceptionSet));
        }
        // The zone row is one of the calendar's stored rows (read joined with CalendarSummary,
        // as a load reads it).
        if (const auto zones = m_zonesRead.find(id); zones != m_zonesRead.end()) {
            for (const CString& zone : zones->second) {
                rows.Add(TimeZoneRow(Utf8FromCString(zone)));
            }
        }
        const auto snapshot = m_snapshots.find(id);
        const bool live = FindCalendar(id) != nullptr;
        if (snapshot == m_snapshots.end()) {
            // Not read by this set: someone else's new calendar, or one added here too.
            if (stored) {
                changes->push_back({id, true, live});
            }
            continue;
        }
        if (snapshot->second.stored == rows) {
            continue;  // as this set read or wrote it
        }
        const bool changedHere = live && MemoryDigest(*this, id) != snapshot->second.memory;
        changes->push_back({id, stored, changedHere});
    }
    return true;
}

}  // namespace workcal

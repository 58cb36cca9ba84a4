// CFacilityCalendar and the calendars' time zones (persistence/CalendarTimeZoneRows.h): the
// CalendarTimeZone rows read by a load and written by a save, beside the three tables.
//
// A load reads every zone row at once (joined with CalendarSummary: a row of no calendar is
// never read) and gives each calendar read its zone; a stored name that is no zone of this
// system's database is noted and the calendar loaded floating, the row left until the calendar
// is changed. A zone row belongs to its calendar's stored rows: it is part of the digest that
// tells whether someone else changed the calendar, and of the rows a save writes for it. A save
// first removes the rows of ids that have no calendar (a newly drawn id must not meet an old
// zone), then writes the zone row of each calendar it writes: the row, or none for a floating
// calendar. A database without the table has floating calendars only: loading reads none, and
// a save of a zoned calendar into it writes its other rows and says that the zone could not be
// kept (under all-or-nothing it saves nothing).
#include "persistence/FacilityCalendar.h"

#include "platform/MessageBox.h"
#include "platform/TimeZone.h"

namespace workcal {

namespace {

// The zone rows of one calendar, by its id, as the save's other per-calendar queries read theirs.
const wchar_t kTimeZoneRows[] =
    L"PARAMETERS pCalendarID Long; SELECT CalendarTimeZone.* FROM CalendarTimeZone INNER JOIN "
    L"CalendarSummary ON CalendarTimeZone.CalendarID = CalendarSummary.CalendarID WHERE "
    L"CalendarTimeZone.CalendarID = pCalendarID";

CString Quoted(const CString& name) {
    return L"\"" + name + L"\"";
}

CString ZoneText(const CCalendarTimeZoneSet& rows) {
    return rows.m_TimeZone;
}

}  // namespace

void CFacilityCalendar::findZoneTable() {
    m_zoneTable = m_database->IsOpen() && CalendarTimeZoneTableExists(*m_database);
}

bool CFacilityCalendar::readStoredZones(long id) {
    if (id == -1) {
        m_zonesRead.clear();
    } else {
        m_zonesRead.erase(static_cast<int>(id));
    }
    if (!m_zoneTable) {
        return true;
    }
    CCalendarTimeZoneSet rows;
    if (!rows.OpenForCalendar(m_database, id)) {
        return false;
    }
    for (; !rows.IsEOF(); rows.MoveNext()) {
        m_zonesRead[static_cast<int>(rows.m_CalendarID)].push_back(
            rows.IsFieldNull(&rows.m_TimeZone) ? CString() : ZoneText(rows));
    }
    rows.Close();
    return true;
}

void CFacilityCalendar::readTimeZone(int id, CCalendar& into, RowsDigest* rows, RowsDigest* kept) {
    const auto found = m_zonesRead.find(id);
    if (found == m_zonesRead.end()) {
        return;  // floating
    }
    bool given = false;
    for (const CString& stored : found->second) {
        const std::string name = Utf8FromCString(stored);
        const RowDigest row = TimeZoneRow(name);
        rows->Add(row);
        std::string reason;
        const std::shared_ptr<const zone::TimeZone> zone =
            name.empty() ? nullptr : zone::TimeZone::Locate(name, &reason);
        if (!zone) {
            kept->Add(row);
            noteSkipped(id, L"CalendarTimeZone row " + Quoted(stored),
                        name.empty() ? CString(L"TimeZone is empty")
                                     : CStringFromUtf8(reason + "; the calendar is loaded "
                                                                "without a time zone"));
            continue;
        }
        if (!given) {
            into.SetCalendarTimeZone(id, zone);
            given = true;
        }
    }
    if (found->second.size() > 1) {
        m_loadNotes.push_back({true, id, L"CalendarTimeZone rows",
                               CStringFromUtf8(std::to_string(found->second.size())) +
                                   L" rows for one calendar: the first zone is taken; a save "
                                   L"keeps it alone",
                               false, true});
    }
}

bool CFacilityCalendar::readStoredTimeZone(int id, StoredCalendar* rows, CString* why) {
    if (!m_zoneTable) {
        return true;
    }
    if (!m_timeZoneSet) {
        m_timeZoneSet = std::make_unique<CCalendarTimeZoneSet>();
    }
    CCalendarTimeZoneSet& zones = *m_timeZoneSet;
    if (zones.IsOpen()) {
        zones.Close();
    }
    zones.m_pDatabase = m_database;
    zones.m_pCalendarID = id;
    try {
        zones.Open(AFX_DAO_USE_DEFAULT_TYPE, kTimeZoneRows, 0);
    } catch (CDaoException* e) {
        *why = TakeDaoExceptionText(e);
        return false;
    }
    for (long position = 0; !zones.IsEOF(); zones.MoveNext(), ++position) {
        rows->zoneRows.push_back({position, StoredRow(zones)});
    }
    return true;
}

bool CFacilityCalendar::saveTimeZone(int id, const CString& name, StoredCalendar* rows) {
    const std::string zone = GetCalendarTimeZoneName(id);
    if (!m_zoneTable) {
        if (zone.empty()) {
            return true;
        }
        const CString text = L"The time zone of calendar " + Quoted(name) + L" (" +
                             CStringFromUtf8(zone) +
                             L") was not saved: the database has no table CalendarTimeZone to "
                             L"keep time zones in (workcal init --add-missing adds it)";
        if (m_policy == SavePolicy::allOrNothing) {
            throw StopSave{DaoErrorKind::statement, text};
        }
        AfxMessageBox(text + L".", MB_OK);
        return false;
    }
    const RowDigest wanted = TimeZoneRow(zone);
    if (zone.empty() ? rows->zoneRows.empty()
                     : rows->zoneRows.size() == 1 && rows->zoneRows[0].second == wanted) {
        return true;  // stored as it is
    }
    CCalendarTimeZoneSet& zones = *m_timeZoneSet;
    return guardedStep([&] {
        for (const StoredCalendar::Row& row : rows->zoneRows) {
            zones.SetAbsolutePosition(row.first);
            zones.Delete();
        }
        rows->zoneRows.clear();
        if (!zone.empty()) {
            zones.AddNew();
            zones.m_CalendarID = id;
            zones.m_TimeZone = CStringFromUtf8(zone);
            zones.Update();
            rows->zoneRows.push_back({-1, wanted});
        }
    });
}

}  // namespace workcal

// CFacilityCalendar: construction, copying and loading.
#include "persistence/FacilityCalendar.h"

#include <algorithm>

#include "platform/DateConstants.h"
#include "platform/MessageBox.h"

namespace workcal {

namespace {

// Ends the load's read transaction, and closes the three recordsets, on every way out.
class LoadScope {
public:
    // `transaction` is false when none was begun, and the destructor then leaves the database
    // alone.
    LoadScope(CDaoDatabase* database, bool transaction, CDaoRecordset* calendars,
              CDaoRecordset* exceptions, CDaoRecordset* weeks)
        : m_database(database),
          m_transaction(transaction),
          m_recordsets{calendars, exceptions, weeks} {}
    ~LoadScope() {
        // The recordsets close before the transaction they read in ends. The null test passes over
        // a recordset that is to stay open.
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

// Begins the read transaction of a load on an open database (`transaction` tells whether it
// did); false, with the error shown, when it cannot.
bool BeginRead(CDaoDatabase* database, bool* transaction) {
    *transaction = false;
    if (!database->IsOpen()) {
        return true;
    }
    try {
        database->BeginTrans(DaoTransaction::read);
        *transaction = true;
        return true;
    } catch (CDaoException* e) {
        ReportDaoException(e);
        return false;
    }
}

// The note on a calendar stored in `count` CalendarSummary rows.
CFacilityCalendar::LoadNote DuplicateCalendarNote(int id, int count) {
    return {true, id, L"CalendarSummary",
            CStringFromUtf8(std::to_string(count)) +
                L" rows for this calendar: it is read once for each, with the same shifts",
            false};
}

const wchar_t* WeekdayName(long day) {
    return kWeekdayNames[day - 1];
}

// "2026-12-24", or "(null)".
CString DateName(const COleDateTime& date, bool null) {
    if (null) {
        return L"(null)";
    }
    CString text;
    text.Format(L"%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    return text;
}

// Adds a shift from `start` to the end of the day to every date of a stored range, which
// SetCalendarException cannot do when `start` is 00:00 (equal times mean a free date to it).
// Steps through the range as SetCalendarException does, which gave each date its entry.
void addRoundTheClock(CSingleCalendar& calendar, const COleDateTime& from, const COleDateTime& to,
                      const COleDateTime& start) {
    if (from.m_dt <= kOleDateLowerBound || to.m_dt >= kOleDateUpperBound) {
        return;  // SetCalendarException gave these dates no entry either
    }
    const COleDateTimeSpan oneDay(1.0);
    for (COleDateTime day = from; day <= to; day += oneDay) {
        calendar.Exception(day).Add(start, ParseMidnight());
    }
}

// Meant for a slot with exactly one of its times. The slot counts from 0 and the columns from 1:
// slot 2 with a start gives "FromTime3 has no ToTime3".
CString HalfSlotReason(int slot, bool hasFrom) {
    const CString n = CStringFromUtf8(std::to_string(slot + 1));
    return hasFrom ? L"FromTime" + n + L" has no ToTime" + n
                   : L"ToTime" + n + L" has no FromTime" + n;
}

}  // namespace

// Without recordsets canUseDatabase stays false, so a load on such an object returns at once.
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
    // Call this only while the three pointers are null, since it overwrites them without deleting.
    // The recordsets start without a database; OpenForCalendar gives them one.
    m_calendarSet = new CCalendarSet(nullptr);
    m_workingTimesSet = new CCalendarWorkingTimesSet(nullptr);
    m_exceptionSet = new CCalendarExceptionSet(nullptr);
}

CFacilityCalendar::CFacilityCalendar(const CFacilityCalendar& other)
    : CCalendar(other),
      m_database(other.m_database),
      m_calendarSet(nullptr),
      m_workingTimesSet(nullptr),
      m_exceptionSet(nullptr),
      m_snapshots(other.m_snapshots),
      m_loadNotes(other.m_loadNotes),
      m_loaded(other.m_loaded),
      m_policy(other.m_policy),
      m_lastSave(other.m_lastSave),
      m_overwrite(other.m_overwrite),
      m_lookedAt(other.m_lookedAt),
      m_unsaved(other.m_unsaved),
      m_unconfirmed(other.m_unconfirmed != nullptr
                        ? std::make_unique<UnconfirmedSave>(*other.m_unconfirmed)
                        : nullptr) {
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
    m_snapshots = other.m_snapshots;
    m_loadNotes = other.m_loadNotes;
    m_loaded = other.m_loaded;
    m_policy = other.m_policy;
    m_lastSave = other.m_lastSave;
    m_overwrite = other.m_overwrite;
    m_lookedAt = other.m_lookedAt;
    m_unsaved = other.m_unsaved;
    m_unconfirmed = other.m_unconfirmed != nullptr
                        ? std::make_unique<UnconfirmedSave>(*other.m_unconfirmed)
                        : nullptr;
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
    // Tests pointers only. Whether the database is open is a separate question that the load asks
    // itself.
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
    if (m_timeZoneSet && m_timeZoneSet->IsOpen()) {
        m_timeZoneSet->Close();
    }
}

void CFacilityCalendar::loadCalendars() {
    if (!canUseDatabase()) {
        return;
    }
    // One read transaction, so that a save by another process is seen whole or not at all.
    bool transaction = false;
    if (!BeginRead(m_database, &transaction)) {
        return;
    }
    LoadScope scope(m_database, transaction, m_calendarSet, m_exceptionSet, m_workingTimesSet);
    if (!m_calendarSet->OpenForCalendar(m_database, -1)) {
        return;
    }
    m_loaded = true;
    if (m_calendarSet->IsEOF()) {
        AfxMessageBox(L"No Calendar.", MB_OK);
        scope.KeepCalendarRecordsetOpen();
        return;
    }
    findZoneTable();
    if (!readStoredZones(-1)) {
        return;  // its error was shown; nothing is read
    }
    m_loadNotes.clear();
    std::map<int, std::pair<int, RowsDigest>> calendarRows;  // each id's CalendarSummary rows
    for (; !m_calendarSet->IsEOF(); m_calendarSet->MoveNext()) {
        if (!loadCurrentRow(&calendarRows)) {
            break;  // this calendar stays as it was; the later ones are not read
        }
    }
}

bool CFacilityCalendar::loadCurrentRow(std::map<int, std::pair<int, RowsDigest>>* calendarRows) {
    const long id = m_calendarSet->m_CalendarID;
    const CString name = m_calendarSet->m_CalendarName;
    if (m_calendarSet->IsFieldNull(&m_calendarSet->m_CalendarID)) {
        // No calendar: not loaded, and a save leaves the row alone.
        m_loadNotes.push_back(
            {false, 0, L"CalendarSummary row \"" + name + L"\"", L"CalendarID is null", true});
        return true;
    }
    auto& [count, digest] = (*calendarRows)[static_cast<int>(id)];
    ++count;
    digest.Add(StoredRow(*m_calendarSet));
    // A calendar stored twice is read twice, each time completely: the notes of the first
    // reading go.
    const int calendar = static_cast<int>(id);
    std::erase_if(m_loadNotes, [&](const LoadNote& note) {
        return note.hasCalendar && note.calendar == calendar;
    });
    CCalendar fresh;
    CalendarSnapshot read;
    if (!readCalendar(id, name, fresh, digest, &read)) {
        return false;
    }
    adoptCalendar(calendar, name, fresh.Calendar(calendar), fresh);
    read.memory = MemoryDigest(*this, calendar);
    read.changeCount = GetCalendarChangeCount(calendar);
    m_snapshots[calendar] = read;
    m_overwrite.erase(calendar);
    if (count > 1) {
        m_loadNotes.push_back(DuplicateCalendarNote(calendar, count));
    }
    return true;
}

void CFacilityCalendar::noteSkipped(int id, const CString& row, const CString& reason) {
    m_loadNotes.push_back({true, id, row, reason, true, true});
}

bool CFacilityCalendar::readCalendar(long id, const CString& name, CCalendar& into,
                                     const RowsDigest& calendarRows, CalendarSnapshot* read) {
    const int calendar = static_cast<int>(id);
    into.AddNewCalendar(calendar, name, false);
    if (!m_workingTimesSet->OpenForCalendar(m_database, id, -1) ||
        !m_exceptionSet->OpenForCalendar(m_database, id)) {
        return false;
    }
    RowsDigest* rows = &read->stored;
    *rows = calendarRows;
    RowsDigest kept = calendarRows;  // the rows a save leaves as they are
    const size_t notesBefore = m_loadNotes.size();

    CCalendarWorkingTimesSet& week = *m_workingTimesSet;
    int rowsOfDay[8] = {};
    for (; !week.IsEOF(); week.MoveNext()) {
        const RowDigest stored = StoredRow(week);
        rows->Add(stored);
        const bool known = week.m_DayOfWeek >= 1 && week.m_DayOfWeek <= 7;
        if (known) {
            ++rowsOfDay[week.m_DayOfWeek];
        } else {
            kept.Add(stored);
        }
        if (!week.m_Working) {
            continue;  // a free day's row holds no shifts, whatever times it keeps
        }
        if (!known) {
            // A save leaves such a row alone.
            m_loadNotes.push_back({true, calendar,
                                   L"CalendarWorkingTimeSummary row for DayOfWeek " +
                                       CStringFromUtf8(std::to_string(week.m_DayOfWeek)),
                                   L"DayOfWeek is not 1 (Sunday) to 7 (Saturday)", true, false});
            continue;
        }
        const auto day = static_cast<DataCalendar::WeekDay>(week.m_DayOfWeek);
        for (int slot = 0; slot < CCalendar::kWorkShiftBoxes; ++slot) {
            const ShiftSlot s = SlotOf(week, slot);
            const bool from = !week.IsFieldNull(s.from);
            const bool to = !week.IsFieldNull(s.to);
            if (from && to) {
                into.SetCalendarShift(calendar, day, *s.from, LoadedEnd(*s.to));
            } else if (from != to) {
                noteSkipped(
                    calendar,
                    CString(L"CalendarWorkingTimeSummary row for ") + WeekdayName(week.m_DayOfWeek),
                    HalfSlotReason(slot, from));
            }
        }
    }
    for (int day = 1; day <= 7; ++day) {
        if (rowsOfDay[day] > 1) {
            m_loadNotes.push_back(
                {true, calendar,
                 CString(L"CalendarWorkingTimeSummary rows for ") + WeekdayName(day),
                 CStringFromUtf8(std::to_string(rowsOfDay[day])) +
                     L" rows for one weekday: their shifts are loaded one after the other; a save "
                     L"writes them into the first row and leaves the others free",
                 false, true});
        }
    }

    CCalendarExceptionSet& exceptions = *m_exceptionSet;
    const COleDateTime midnight(0.0);
    for (; !exceptions.IsEOF(); exceptions.MoveNext()) {
        rows->Add(StoredRow(exceptions));
        const bool fromNull = exceptions.IsFieldNull(&exceptions.m_FromDate);
        const bool toNull = exceptions.IsFieldNull(&exceptions.m_ToDate);
        const COleDateTime from = exceptions.m_FromDate;
        const COleDateTime to = exceptions.m_ToDate;
        const auto row = [&] {  // only for a note: formatting every row costs a load dearly
            return L"CalendarExceptionSummary row " + DateName(from, fromNull) + L" to " +
                   DateName(to, toNull);
        };
        if (fromNull || toNull) {
            noteSkipped(calendar, row(), fromNull ? L"FromDate is null" : L"ToDate is null");
            continue;
        }
        if (from > to) {
            noteSkipped(calendar, row(), L"FromDate is after ToDate");  // a range of no date
            continue;
        }
        // Equal times give every date of the range an entry, non-working until a shift comes.
        into.SetCalendarException(calendar, from, to, midnight, midnight);
        for (int slot = 0; slot < CCalendar::kWorkShiftBoxes; ++slot) {
            const ShiftSlot s = SlotOf(exceptions, slot);
            const bool hasFrom = !exceptions.IsFieldNull(s.from);
            const bool hasTo = !exceptions.IsFieldNull(s.to);
            if (hasFrom && hasTo && *s.to == RoundTheClockEnd()) {
                addRoundTheClock(into.Calendar(calendar), from, to, *s.from);
            } else if (hasFrom && hasTo) {
                into.SetCalendarException(calendar, from, to, *s.from, *s.to);
            } else if (hasFrom != hasTo) {
                noteSkipped(calendar, row(), HalfSlotReason(slot, hasFrom));
            }
        }
    }
    readTimeZone(calendar, into, rows, &kept);
    // Rows the load could not read stay until someone changes the calendar; readable rows in
    // another form than ours are rewritten by the next save, as a save of every calendar did.
    const bool unreadable =
        std::any_of(m_loadNotes.begin() + static_cast<std::ptrdiff_t>(notesBefore),
                    m_loadNotes.end(), [](const LoadNote& note) { return note.skipped; });
    read->rewrite = !unreadable && WrittenRows(into, calendar, kept, rowsOfDay + 1) != *rows;
    return true;
}

void CFacilityCalendar::adoptCalendar(int id, const CString& name, CSingleCalendar& fresh,
                                      const CCalendar& from) {
    const bool known = FindCalendar(id) != nullptr;  // Calendars() would mark all changed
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
    SetCalendarTimeZone(id, from.GetCalendarTimeZone(id));  // none where the database has none
}

bool CFacilityCalendar::nextSaveWrites(int id) const {
    if (FindCalendar(id) == nullptr) {
        return false;  // deleted from the set: its rows stay
    }
    const auto snapshot = m_snapshots.find(id);
    if (snapshot == m_snapshots.end() || snapshot->second.rewrite || m_overwrite.count(id) != 0) {
        return true;
    }
    return GetCalendarChangeCount(id) != snapshot->second.changeCount &&
           !(MemoryDigest(*this, id) == snapshot->second.memory);
}

std::vector<int> CFacilityCalendar::calendarsToWrite() {
    const std::uint64_t now = GetLatestChangeCount();
    std::vector<int> look;
    if (!GetCalendarsChangedSince(m_lookedAt, look)) {
        Array<int> ids;  // any calendar may have changed
        Array<CString> names;
        GetCalendarIds(ids, names);
        for (int a = 0; a < ids.GetCount(); ++a) {
            look.push_back(ids[a]);
        }
    }
    look.insert(look.end(), m_unsaved.begin(), m_unsaved.end());
    look.insert(look.end(), m_overwrite.begin(), m_overwrite.end());
    std::sort(look.begin(), look.end());
    look.erase(std::unique(look.begin(), look.end()), look.end());
    std::vector<int> writes;
    for (const int id : look) {
        if (nextSaveWrites(id)) {
            writes.push_back(id);
            continue;
        }
        // Looked at and found as it was: not again until it is marked changed once more.
        const auto snapshot = m_snapshots.find(id);
        if (snapshot != m_snapshots.end() && FindCalendar(id) != nullptr) {
            snapshot->second.changeCount = GetCalendarChangeCount(id);
        }
    }
    m_lookedAt = now;
    m_unsaved = {writes.begin(), writes.end()};  // until a commit stores them
    return writes;
}

std::vector<CFacilityCalendar::LoadNote> CFacilityCalendar::GetRowsTheNextSaveRemoves() const {
    std::vector<LoadNote> removed;
    for (const LoadNote& note : m_loadNotes) {
        if (note.removedBySave && note.hasCalendar && nextSaveWrites(note.calendar)) {
            removed.push_back(note);
        }
    }
    return removed;
}

void CFacilityCalendar::OverwriteOnNextSave(const std::vector<int>& ids) {
    m_overwrite.insert(ids.begin(), ids.end());
}

bool CFacilityCalendar::TakeStoredCalendars(const std::vector<int>& ids) {
    if (!canUseDatabase()) {
        return false;
    }
    if (m_database->IsOpen() && !m_database->IsConnected() &&
        m_database->GetTransactionDepth() == 0) {
        try {
            m_database->Reconnect();
        } catch (CDaoException* e) {
            ReportDaoException(e);
            return false;
        }
    }
    bool transaction = false;
    if (!BeginRead(m_database, &transaction)) {
        return false;
    }
    LoadScope scope(m_database, transaction, m_calendarSet, m_exceptionSet, m_workingTimesSet);
    // Everything is read before anything is replaced, so that a failure changes nothing.
    struct Taken {
        int id = 0;
        bool stored = false;
        CString name;
        std::unique_ptr<CCalendar> fresh;
        CalendarSnapshot read;
    };
    std::vector<Taken> taken;
    const std::vector<LoadNote> notesBefore = m_loadNotes;
    findZoneTable();
    for (const int id : ids) {
        std::erase_if(m_loadNotes, [&](const LoadNote& note) {
            return note.hasCalendar && note.calendar == id;
        });
        if (!readStoredZones(id) || !m_calendarSet->OpenForCalendar(m_database, id)) {
            m_loadNotes = notesBefore;
            return false;
        }
        Taken calendar;
        calendar.id = id;
        RowsDigest calendarRows;
        int count = 0;
        for (; !m_calendarSet->IsEOF(); m_calendarSet->MoveNext()) {
            ++count;
            calendarRows.Add(StoredRow(*m_calendarSet));
            // A calendar stored twice is read once for each row, as the load does.
            std::erase_if(m_loadNotes, [&](const LoadNote& note) {
                return note.hasCalendar && note.calendar == id;
            });
            calendar.stored = true;
            calendar.name = m_calendarSet->m_CalendarName;
            calendar.fresh = std::make_unique<CCalendar>();
            if (!readCalendar(id, calendar.name, *calendar.fresh, calendarRows, &calendar.read)) {
                m_loadNotes = notesBefore;
                return false;
            }
        }
        if (count > 1) {
            m_loadNotes.push_back(DuplicateCalendarNote(id, count));
        }
        taken.push_back(std::move(calendar));
    }
    const int current = GetCurrentCalendar();
    for (Taken& calendar : taken) {
        m_overwrite.erase(calendar.id);
        if (!calendar.stored) {
            DeleteCalendar(calendar.id);  // someone else deleted it
            m_snapshots.erase(calendar.id);
            continue;
        }
        adoptCalendar(calendar.id, calendar.name, calendar.fresh->Calendar(calendar.id),
                      *calendar.fresh);
        calendar.read.memory = MemoryDigest(*this, calendar.id);
        calendar.read.changeCount = GetCalendarChangeCount(calendar.id);
        m_snapshots[calendar.id] = calendar.read;
    }
    if (FindCalendar(current) != nullptr) {
        SetCurrentCalendar(current);
    }
    return true;
}

}  // namespace workcal

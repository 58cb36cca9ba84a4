// CFacilityCalendar::saveCalendars: writes every calendar of the set into the three tables.
//
// Per calendar: its CalendarSummary row when it has none (an existing row's name is never
// rewritten), one CalendarWorkingTimeSummary row per weekday with shifts (a free weekday's row,
// if any, is rewritten as not working), and all its CalendarExceptionSummary rows replaced by
// the exception ranges. The whole save is one transaction; if the engine ends it by itself, the
// save stops at once and nothing of it stays.
//
// The save reads before it writes: with the write lock held, one query per table reads every
// stored row with its identity; then, calendar by calendar, it decides (someone else changed a
// calendar this set loaded: leave it) and writes, each write addressing its row by the identity
// read. No write waits for a read, so the writes could be sent without waiting for each.
//
// Each write is guarded: a failure is reported and the save goes on as the failing step allows.
// Duplicate weekday rows (a database without our keys) are kept idempotent: the weekday's list
// goes into the first row, the others are left free. A calendar's exception ranges are replaced
// all or none.
#include <algorithm>
#include <optional>
#include <vector>

#include "model/Array.h"
#include "persistence/FacilityCalendar.h"
#include "platform/MessageBox.h"

namespace {

// Every stored row of the two shift tables whose calendar has a row: the recordsets' queries
// without their calendar and weekday filters.
const wchar_t kAllWeekRows[] =
    L"SELECT CalendarWorkingTimeSummary.* FROM CalendarSummary INNER JOIN "
    L"CalendarWorkingTimeSummary ON CalendarSummary.CalendarID = "
    L"CalendarWorkingTimeSummary.CalendarID";
const wchar_t kAllExceptionRows[] =
    L"SELECT CalendarExceptionSummary.* FROM CalendarExceptionSummary INNER JOIN "
    L"CalendarSummary ON CalendarExceptionSummary.CalendarID = CalendarSummary.CalendarID";

const wchar_t kNotSaved[] = L"The calendars were not saved.";

// Collects the message boxes of a save and shows them when it is destroyed, after the commit
// or the rollback.
class DeferredMessages {
public:
    DeferredMessages() {
        m_collecting.emplace([this](const CString& text, UINT type) {
            m_texts.push_back({text, type});
            return UnattendedAnswer(type);
        });
    }
    ~DeferredMessages() {
        m_collecting.reset();
        for (const auto& [text, type] : m_texts) {
            AfxMessageBox(text, type);
        }
    }
    DeferredMessages(const DeferredMessages&) = delete;
    DeferredMessages& operator=(const DeferredMessages&) = delete;

private:
    std::vector<std::pair<CString, UINT>> m_texts;
    std::optional<ScopedMessageBoxHandler> m_collecting;
};

// A transaction, or a savepoint inside one, that is rolled back unless it was committed.
class WriteTransaction {
public:
    explicit WriteTransaction(CDaoDatabase* database) : m_database(database) {}
    ~WriteTransaction() { Rollback(); }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void Begin() {
        m_depth = m_database->GetTransactionDepth();
        m_database->BeginTrans(DaoTransaction::write);
        m_open = true;
    }
    bool IsOpen() const { return m_open; }
    // Throws when the engine does not confirm; the transaction is rolled back then.
    void Commit() {
        m_open = false;
        m_database->CommitTrans();
    }
    // Rolls back this level and whatever was opened inside it.
    void Rollback() {
        if (!m_open) {
            return;
        }
        m_open = false;
        while (m_database->GetTransactionDepth() > m_depth) {
            m_database->Rollback();
        }
    }

private:
    CDaoDatabase* m_database;
    int m_depth = 0;
    bool m_open = false;
};

// The engine ended the save's transaction: nothing more can be written.
struct SaveAborted {};

// A step of the attempt that sends the writes together failed: the save is run again step by
// step, which handles the failure as its step allows.
struct StepByStep {};

// Runs one guarded step: true when it went through; a failure is reported and answers false,
// or ends the save when the engine ended the transaction with it.
template <typename Step>
bool Guarded(CDaoDatabase& database, Step&& step) {
    try {
        step();
        return true;
    } catch (CDaoException* e) {
        if (database.IsCollectingWrites()) {
            e->Delete();
            throw StepByStep{};
        }
        ReportDaoException(e);
        if (database.IsTransactionAborted()) {
            throw SaveAborted{};
        }
        return false;
    }
}

// The result of opening a recordset, which may have ended the transaction as it failed.
bool Opened(CDaoDatabase& database, BOOL ok) {
    if (!ok && database.IsTransactionAborted()) {
        throw SaveAborted{};
    }
    return ok != FALSE;
}

// Opens `set` on every row of its query `sql`; an error is shown and answers false.
BOOL OpenAll(CDaoRecordset& set, CDaoDatabase* database, const wchar_t* sql) {
    if (!database->IsOpen()) {
        AfxMessageBox(L"Database file is not opend yet!", MB_OK, 0);
        return FALSE;
    }
    set.m_pDatabase = database;
    try {
        set.Open(AFX_DAO_USE_DEFAULT_TYPE, sql, 0);
    } catch (CDaoException* e) {
        ReportDaoException(e);
        return FALSE;
    }
    return TRUE;
}

// Fills the five shift slots from the list; slots beyond it become null.
template <typename Recordset>
void WriteSlots(Recordset& set, const Array<COleDateTime>& starts,
                const Array<COleDateTime>& ends) {
    for (int slot = 0; slot < CCalendar::kWorkShiftBoxes; ++slot) {
        const ShiftSlot s = SlotOf(set, slot);
        if (slot < starts.GetCount()) {
            *s.from = starts[slot];
            *s.to = ends[slot];
        } else {
            set.SetFieldNull(s.from, TRUE);
            set.SetFieldNull(s.to, TRUE);
        }
    }
}

// Rewrites the weekday row at `position` as a free day: Working false, no times.
void WriteFreeDay(CCalendarWorkingTimesSet& week, long position) {
    week.SetAbsolutePosition(position);
    week.Edit();
    week.m_Working = FALSE;
    for (int slot = 0; slot < CCalendar::kWorkShiftBoxes; ++slot) {
        week.SetFieldNull(SlotOf(week, slot).from, TRUE);
        week.SetFieldNull(SlotOf(week, slot).to, TRUE);
    }
    week.Update();
}

CString Quoted(const CString& name) {
    return L"\"" + name + L"\"";
}

}  // namespace

void CFacilityCalendar::saveCalendars() {
    if (!canUseDatabase()) {
        return;
    }
    DeferredMessages messages;  // destroyed last: shown after the commit or rollback
    WriteTransaction transaction(m_database);
    if (m_database->IsOpen()) {
        try {
            transaction.Begin();
        } catch (CDaoException* e) {
            ReportDaoException(e);  // the write lock could not be had, say
            AfxMessageBox(kNotSaved, MB_OK);
            return;
        }
    }
    StoredCalendars written;
    try {
        StoredCalendars stored;
        if (!readStored(&stored)) {
            closeRecordsets();
            if (transaction.IsOpen()) {
                AfxMessageBox(kNotSaved, MB_OK);  // the tables could not be read
            }
            return;
        }
        bool sentTogether = false;
        if (transaction.IsOpen() && m_database->CanSendWritesTogether()) {
            sentTogether = saveTogether(stored, &written);
            if (!sentTogether) {
                // A write sent together did not go through: again, step by step, from what is
                // stored, so that each failure is handled as its step allows.
                closeRecordsets();
                transaction.Rollback();
                try {
                    transaction.Begin();
                } catch (CDaoException* e) {
                    ReportDaoException(e);
                    AfxMessageBox(kNotSaved, MB_OK);
                    return;
                }
                if (!readStored(&stored)) {
                    closeRecordsets();
                    AfxMessageBox(kNotSaved, MB_OK);
                    return;
                }
            }
        }
        if (!sentTogether) {
            saveAll(stored, &written);
        }
    } catch (SaveAborted&) {
        closeRecordsets();
        transaction.Rollback();
        AfxMessageBox(L"The calendars were not saved: the database ended the transaction.", MB_OK);
        return;
    } catch (...) {
        closeRecordsets();
        throw;  // the transaction is rolled back on the way out
    }
    closeRecordsets();
    if (!transaction.IsOpen()) {
        return;
    }
    try {
        transaction.Commit();
    } catch (CDaoException* e) {
        ReportDaoException(e);
        AfxMessageBox(kNotSaved, MB_OK);
        return;
    }
    // What is stored now is what the next save compares with.
    for (const auto& [id, rows] : written) {
        m_snapshots[id] = {rows.Digest(), MemoryDigest(*this, id)};
    }
}

bool CFacilityCalendar::saveTogether(const StoredCalendars& stored, StoredCalendars* written) {
    // Its messages (a calendar someone else changed) are shown only if the attempt stands.
    std::vector<std::pair<CString, UINT>> texts;
    bool sent = false;
    CString lost;  // why the connection failed
    {
        ScopedMessageBoxHandler collecting([&](const CString& text, UINT type) {
            texts.push_back({text, type});
            return UnattendedAnswer(type);
        });
        m_database->BeginWriteBatch();
        try {
            saveAll(stored, written);
            sent = m_database->SendWriteBatch();
        } catch (StepByStep&) {
            m_database->DropWriteBatch();
        } catch (CDaoException* e) {
            m_database->DropWriteBatch();
            lost = TakeDaoExceptionText(e);
        } catch (...) {
            m_database->DropWriteBatch();
            throw;
        }
    }
    if (!lost.IsEmpty()) {
        AfxMessageBox(lost, MB_OK);
        throw SaveAborted{};  // the transaction went with the connection
    }
    if (!sent) {
        written->clear();
        return false;
    }
    for (const auto& [text, type] : texts) {
        AfxMessageBox(text, type);
    }
    return true;
}

RowsDigest CFacilityCalendar::StoredCalendar::Digest() const {
    RowsDigest digest;
    for (const RowDigest& row : calendarRows) {
        digest.Add(row);
    }
    for (const std::vector<Row>& day : weekRows) {
        for (const Row& row : day) {
            digest.Add(row.second);
        }
    }
    for (const RowDigest& row : otherWeekRows) {
        digest.Add(row);
    }
    for (const Row& row : exceptionRows) {
        digest.Add(row.second);
    }
    return digest;
}

bool CFacilityCalendar::readStored(StoredCalendars* stored) {
    stored->clear();
    CCalendarSet& calendars = *m_calendarSet;
    if (!Opened(*m_database, calendars.OpenForCalendar(m_database, -1))) {
        return false;
    }
    for (; !calendars.IsEOF(); calendars.MoveNext()) {
        if (!calendars.IsFieldNull(&calendars.m_CalendarID)) {
            (*stored)[static_cast<int>(calendars.m_CalendarID)].calendarRows.push_back(
                StoredRow(calendars));
        }
    }
    CCalendarWorkingTimesSet& week = *m_workingTimesSet;
    if (!Opened(*m_database, OpenAll(week, m_database, kAllWeekRows))) {
        return false;
    }
    for (long position = 0; !week.IsEOF(); week.MoveNext(), ++position) {
        StoredCalendar& calendar = (*stored)[static_cast<int>(week.m_CalendarID)];
        if (week.m_DayOfWeek >= 1 && week.m_DayOfWeek <= 7) {
            calendar.weekRows[week.m_DayOfWeek - 1].push_back({position, StoredRow(week)});
        } else {
            calendar.otherWeekRows.push_back(StoredRow(week));
        }
    }
    CCalendarExceptionSet& exceptions = *m_exceptionSet;
    if (!Opened(*m_database, OpenAll(exceptions, m_database, kAllExceptionRows))) {
        return false;
    }
    for (long position = 0; !exceptions.IsEOF(); exceptions.MoveNext(), ++position) {
        (*stored)[static_cast<int>(exceptions.m_CalendarID)].exceptionRows.push_back(
            {position, StoredRow(exceptions)});
    }
    return true;
}

void CFacilityCalendar::saveAll(const StoredCalendars& stored, StoredCalendars* written) {
    Array<int> ids;
    Array<CString> names;
    GetCalendarIds(ids, names);
    for (int a = 0; a < ids.GetCount(); ++a) {
        const int id = ids[a];
        const auto found = stored.find(id);
        StoredCalendar rows = found != stored.end() ? found->second : StoredCalendar();
        const auto snapshot = m_snapshots.find(id);
        if (snapshot != m_snapshots.end() && snapshot->second.stored != rows.Digest()) {
            // Someone else saved this calendar since this set read it: theirs stays.
            if (!(MemoryDigest(*this, id) == snapshot->second.memory)) {
                AfxMessageBox(L"Calendar " + Quoted(names[a]) +
                                  L" was changed by someone else; your changes to it were not "
                                  L"saved",
                              MB_OK);
            }
            continue;
        }
        const bool goOn = saveCalendar(id, names[a], &rows);
        (*written)[id] = std::move(rows);
        if (!goOn) {
            return;
        }
    }
}

bool CFacilityCalendar::saveCalendar(int id, const CString& name, StoredCalendar* rows) {
    if (!saveCalendarRow(id, name, rows)) {
        return false;
    }
    saveWeeklyPattern(id, rows);
    saveExceptions(id, name, rows);
    return true;
}

bool CFacilityCalendar::saveCalendarRow(int id, const CString& name, StoredCalendar* rows) {
    if (!rows->calendarRows.empty()) {
        return true;  // a stored name is never rewritten
    }
    CCalendarSet& calendars = *m_calendarSet;
    return Guarded(*m_database, [&] {
        calendars.AddNew();
        calendars.m_CalendarID = id;
        calendars.m_CalendarName = name;
        calendars.Update();
        rows->calendarRows.push_back(CalendarRow(name));
    });
}

void CFacilityCalendar::saveWeeklyPattern(int id, StoredCalendar* rows) {
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    const Array<COleDateTime> none;
    CCalendarWorkingTimesSet& week = *m_workingTimesSet;
    for (int day = 1; day <= 7; ++day) {
        GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
        std::vector<StoredCalendar::Row>& dayRows = rows->weekRows[day - 1];
        const bool written = Guarded(*m_database, [&] {
            size_t freeFrom = 0;  // the rows from here on are left free
            if (starts.GetCount() > 0) {
                if (dayRows.empty()) {
                    week.AddNew();
                    week.m_CalendarID = id;
                    week.m_DayOfWeek = day;
                } else {
                    week.SetAbsolutePosition(dayRows[0].first);
                    week.Edit();
                }
                week.m_Working = TRUE;
                WriteSlots(week, starts, ends);
                week.Update();
                const RowDigest text = WeekRow(day, true, starts, ends);
                if (dayRows.empty()) {
                    dayRows.push_back({-1, text});
                } else {
                    dayRows[0].second = text;
                }
                freeFrom = 1;
            }
            for (size_t r = freeFrom; r < dayRows.size(); ++r) {
                WriteFreeDay(week, dayRows[r].first);
                dayRows[r].second = WeekRow(day, false, none, none);
            }
        });
        if (!written) {
            break;  // the remaining weekdays are skipped; the exceptions are still saved
        }
    }
}

void CFacilityCalendar::saveExceptions(int id, const CString& name, StoredCalendar* rows) {
    Array<COleDateTime> fromDates;
    Array<COleDateTime> toDates;
    GetCalendarExceptionDates(id, fromDates, toDates);
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    CCalendarExceptionSet& exceptions = *m_exceptionSet;
    std::vector<StoredCalendar::Row> replaced;
    // All or none: in a savepoint, which a failure rolls back to the stored ranges (writes sent
    // together need none: any failure among them sends the save step by step).
    WriteTransaction ranges(m_database);
    const bool together = m_database->IsCollectingWrites();
    const bool done =
        Guarded(*m_database,
                [&] {
                    if (!together) {
                        ranges.Begin();
                    }
                }) &&
        Guarded(*m_database,
                [&] {
                    for (const StoredCalendar::Row& row : rows->exceptionRows) {
                        exceptions.SetAbsolutePosition(row.first);
                        exceptions.Delete();
                    }
                    for (int d = 0; d < fromDates.GetCount(); ++d) {
                        bool working = false;
                        GetCalendarExceptionTimes(id, working, fromDates[d], starts, ends);
                        exceptions.AddNew();
                        exceptions.m_CalendarID = id;
                        exceptions.m_FromDate = fromDates[d];
                        exceptions.m_ToDate = toDates[d];
                        exceptions.m_Working = working ? TRUE : FALSE;
                        WriteSlots(exceptions, starts, ends);
                        exceptions.Update();
                        replaced.push_back(
                            {-1, ExceptionRow(fromDates[d], toDates[d], working, starts, ends)});
                    }
                }) &&
        Guarded(*m_database, [&] {
            if (!together) {
                ranges.Commit();
            }
        });
    if (done) {
        rows->exceptionRows = std::move(replaced);
        return;
    }
    ranges.Rollback();
    AfxMessageBox(L"The exceptions of calendar " + Quoted(name) +
                      L" were not saved; its stored exceptions are kept.",
                  MB_OK);
}

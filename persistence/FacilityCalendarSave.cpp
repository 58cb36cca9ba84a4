// CFacilityCalendar::saveCalendars: writes the calendars of the set that changed into the three
// tables.
//
// Per calendar written: its CalendarSummary row when it has none (an existing row's name is
// never rewritten, unless the host asked to overwrite the calendar), one
// CalendarWorkingTimeSummary row per weekday with shifts (a free weekday's row, if any, is
// rewritten as not working), and all its CalendarExceptionSummary rows replaced by the exception
// ranges. The whole save is one transaction; if the engine ends it by itself, the save stops at
// once and nothing of it stays.
//
// Only the calendars that changed since this set last loaded or saved them are written (see
// FacilityCalendar.h): the rows a save writes are a function of the calendar in memory and of
// its stored rows, so a calendar stored as this set loaded or saved it, unchanged in memory,
// would be written back exactly as it is stored (or, if someone else changed it since, left as
// they stored it). Leaving it alone gives the same tables at a cost that grows with the changed
// calendars alone; the one difference is that rows the load could not read, in a calendar
// nobody changed, are not removed.
//
// With the write lock held, the save reads the stored rows of each calendar it is about to write
// (one query per table) with their identities; then it decides (someone else changed a calendar
// this set loaded, or stored one under the id of a calendar this set added: leave it) and
// writes, each write addressing its row by the identity read. No write waits for a read of its
// own calendar's, so the writes can be sent without waiting for each.
//
// Each write is guarded: a failure is reported and the save goes on as the failing step allows
// (or, under SavePolicy::allOrNothing, ends it). A failure whose cause is the database as a whole
// (read-only, no room, a lock not had in time) ends the save at once with one sentence, since
// every further write would fail the same way. Duplicate weekday rows (a database without our
// keys) are kept idempotent: the weekday's list goes into the first row, the others are left
// free. A calendar's exception ranges are replaced all or none.
//
// A COMMIT the server does not confirm is settled on a fresh connection
// (FacilityCalendarUnconfirmed.cpp).
#include <algorithm>
#include <optional>
#include <vector>

#include "model/Array.h"
#include "persistence/FacilityCalendar.h"
#include "persistence/SaveSteps.h"
#include "platform/MessageBox.h"

namespace workcal {

using save_steps::Clause;
using save_steps::kNotStored;
using save_steps::NotSaved;
using save_steps::WriteTransaction;

namespace {

// The stored rows of one calendar: the recordsets' queries for a calendar and every weekday,
// each written so that an index on CalendarID finds the rows (the recordsets' own texts test
// "or every calendar" and "or every weekday" against a parameter, which no index serves). The
// shift rows of a calendar without a CalendarSummary row are not read, as in the recordsets'.
const wchar_t kCalendarRows[] =
    L"PARAMETERS pCalendarID Long; SELECT * FROM CalendarSummary WHERE "
    L"CalendarSummary.CalendarID = pCalendarID";
const wchar_t kWeekRows[] =
    L"PARAMETERS pCalendarID Long; SELECT CalendarWorkingTimeSummary.* FROM CalendarSummary "
    L"INNER JOIN CalendarWorkingTimeSummary ON CalendarSummary.CalendarID = "
    L"CalendarWorkingTimeSummary.CalendarID WHERE CalendarWorkingTimeSummary.CalendarID = "
    L"pCalendarID";
const wchar_t kExceptionRows[] =
    L"PARAMETERS pCalendarID Long; SELECT CalendarExceptionSummary.* FROM "
    L"CalendarExceptionSummary INNER JOIN CalendarSummary ON CalendarExceptionSummary.CalendarID "
    L"= CalendarSummary.CalendarID WHERE CalendarExceptionSummary.CalendarID = pCalendarID";

// Writes sent together go to the engine in pipelines of about this many, so that what waits in
// memory stays bounded however many calendars a save writes.
constexpr size_t kWritesPerBatch = 20000;

const wchar_t kNotSaved[] = L"The calendars were not saved.";
const wchar_t kEnded[] = L"the database ended the transaction";
const wchar_t kMayBeStored[] = L"the server did not confirm the save; it may have been stored";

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

// The engine ended the save's transaction (or lost the connection): nothing more can be
// written. Its reason has been shown.
struct SaveAborted {
    DaoErrorKind kind;
    CString text;
};

// A step of the attempt that sends the writes together failed: the save is run again step by
// step, which handles the failure as its step allows.
struct StepByStep {};

// A database error as the save's outcome keeps it, the exception freed.
struct Failure {
    DaoErrorKind kind;
    CString text;
};
Failure TakeFailure(CDaoException* e) {
    const DaoErrorKind kind = e->m_pErrorInfo->m_kind;
    return {kind, TakeDaoExceptionText(e)};
}

// The cause of a failure of the whole database, in a few words.
CString WholeDatabaseReason(const Failure& failure) {
    if (failure.kind == DaoErrorKind::readOnly) {
        return L"the database is read-only";
    }
    return Clause(failure.text);
}

// Opens `set` on the rows of its query `sql`; false, with the reason in `why`.
bool OpenRows(CDaoRecordset& set, CDaoDatabase* database, const wchar_t* sql, CString* why) {
    if (!database->IsOpen()) {
        *why = L"Database file is not opend yet!";
        return false;
    }
    set.m_pDatabase = database;
    try {
        set.Open(AFX_DAO_USE_DEFAULT_TYPE, sql, 0);
    } catch (CDaoException* e) {
        *why = TakeDaoExceptionText(e);
        return false;
    }
    return true;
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

CString ConflictText(const CString& name) {
    return L"Calendar " + Quoted(name) +
           L" was changed by someone else; your changes to it were not saved";
}

std::vector<int> Sorted(const std::set<int>& ids) {
    return {ids.begin(), ids.end()};
}

}  // namespace

struct CFacilityCalendar::SaveRun {
    // The stored rows of a calendar could not be read: nothing of the save is kept.
    struct Unreadable {
        CString why;
    };
    StoredCalendars written;           // each calendar written, its rows as the save leaves them
    std::map<int, RowsDigest> before;  // each calendar written, its rows as they were stored
    std::set<int> refused;
    std::set<int> incomplete;
    void Clear() {
        written.clear();
        before.clear();
        refused.clear();
        incomplete.clear();
    }
};

void CFacilityCalendar::saveCalendars() {
    if (!canUseDatabase()) {
        return;
    }
    DeferredMessages messages;  // destroyed last: shown after the commit or rollback
    m_lastSave = saveInTransaction();
}

SaveOutcome CFacilityCalendar::saveInTransaction() {
    // Nothing changed since this set last loaded or saved: nothing to store, and nothing to ask
    // the database (a save that did not learn whether it was committed asks first, below).
    std::vector<int> ids;
    if (m_unconfirmed == nullptr) {
        ids = calendarsToWrite();
        if (ids.empty() && m_database->IsOpen()) {
            SaveOutcome saved;
            saved.state = SaveState::saved;
            return saved;
        }
    }
    // A connection lost earlier is made again: a save after one is the user's retry.
    if (m_database->IsOpen() && !m_database->IsConnected() &&
        m_database->GetTransactionDepth() == 0) {
        try {
            m_database->Reconnect();
        } catch (CDaoException* e) {
            const Failure failure = TakeFailure(e);
            AfxMessageBox(failure.text, MB_OK);
            AfxMessageBox(kNotSaved, MB_OK);
            return NotSaved(failure.kind, failure.text);
        }
    }
    WriteTransaction transaction(m_database);
    const auto begin = [&](SaveOutcome* failed) {
        try {
            transaction.Begin();
            return true;
        } catch (CDaoException* e) {
            const Failure failure = TakeFailure(e);  // the write lock could not be had, say
            AfxMessageBox(failure.text, MB_OK);
            AfxMessageBox(kNotSaved, MB_OK);
            *failed = NotSaved(failure.kind, failure.text);
            return false;
        }
    };
    SaveOutcome failed;
    if (m_database->IsOpen() && !begin(&failed)) {
        return failed;
    }
    // The tables could not be read: told, and nothing written.
    const auto unreadable = [&](const CString& why) {
        closeRecordsets();
        AfxMessageBox(why, MB_OK);
        if (transaction.IsOpen() && m_database->IsTransactionAborted()) {
            AfxMessageBox(CString(L"The calendars were not saved: ") + kEnded + L".", MB_OK);
            return NotSaved(DaoErrorKind::connectionLost, why);
        }
        if (transaction.IsOpen()) {
            AfxMessageBox(kNotSaved, MB_OK);
        }
        return NotSaved(DaoErrorKind::statement, why);
    };
    if (!transaction.IsOpen()) {
        return unreadable(L"Database file is not opend yet!");
    }
    SaveRun run;
    try {
        // Whether the database keeps zones; the rows of ids without a calendar go first, so that
        // no calendar written now meets a stale zone.
        try {
            findZoneTable();
            if (m_zoneTable) {
                RemoveTimeZoneRowsOfNoCalendar(*m_database);
            }
        } catch (CDaoException* e) {
            const Failure failure = TakeFailure(e);
            if (IsDatabaseWide(failure.kind)) {
                throw StopSave{failure.kind, failure.text};
            }
            throw SaveRun::Unreadable{failure.text};
        }
        if (m_unconfirmed != nullptr) {
            // Under the write lock: that save's outcome is final now. What it stored counts as
            // loaded, so the calendars to write are found afterwards.
            std::vector<int> written;
            for (const auto& w : m_unconfirmed->written) {
                written.push_back(w.first);
            }
            std::map<int, RowsDigest> stored;
            CString why;
            if (!readStoredDigests(written, &stored, &why)) {
                return unreadable(why);
            }
            settleUnconfirmed(stored);
            ids = calendarsToWrite();
        }
        bool sentTogether = false;
        if (m_database->CanSendWritesTogether()) {
            sentTogether = saveTogether(ids, &run);
            if (!sentTogether) {
                // A write sent together did not go through: again, step by step, from what is
                // stored, so that each failure is handled as its step allows.
                closeRecordsets();
                transaction.Rollback();
                if (!begin(&failed)) {
                    return failed;
                }
            }
        }
        if (!sentTogether) {
            saveAll(ids, &run);
        }
        std::optional<SaveOutcome> refused = refusedUnderPolicy(run);
        if (refused) {
            closeRecordsets();
            return *refused;  // rolled back on the way out
        }
    } catch (SaveRun::Unreadable& failure) {
        return unreadable(failure.why);
    } catch (SaveAborted& aborted) {
        closeRecordsets();
        transaction.Rollback();
        AfxMessageBox(CString(L"The calendars were not saved: ") + kEnded + L".", MB_OK);
        return NotSaved(aborted.kind, aborted.text);
    } catch (StopSave& stop) {
        closeRecordsets();
        transaction.Rollback();
        const CString reason = WholeDatabaseReason({stop.kind, stop.text});
        AfxMessageBox(L"The calendars were not saved: " + reason + L".", MB_OK);
        return NotSaved(stop.kind, reason);
    } catch (...) {
        closeRecordsets();
        throw;  // the transaction is rolled back on the way out
    }
    closeRecordsets();
    SaveOutcome outcome;
    outcome.state =
        run.refused.empty() && run.incomplete.empty() ? SaveState::saved : SaveState::partlySaved;
    outcome.refused = Sorted(run.refused);
    outcome.incomplete = Sorted(run.incomplete);
    // What this save leaves of each calendar it wrote, for the next saves to compare with. A
    // calendar of which some rows could not be written is not stored as it is in memory: the
    // next save writes it again.
    std::map<int, CalendarSnapshot> snapshots;
    for (const auto& [id, rows] : run.written) {
        snapshots[id] = {rows.Digest(), MemoryDigest(*this, id), GetCalendarChangeCount(id),
                         run.incomplete.count(id) != 0};
    }
    try {
        transaction.Commit();
    } catch (CDaoException* e) {
        const Failure failure = TakeFailure(e);
        if (failure.kind != DaoErrorKind::commitUnconfirmed) {
            AfxMessageBox(failure.text, MB_OK);
            AfxMessageBox(kNotSaved, MB_OK);
            return NotSaved(failure.kind, failure.text);
        }
        m_unconfirmed = std::make_unique<UnconfirmedSave>();
        for (const auto& [id, snapshot] : snapshots) {
            m_unconfirmed->written[id] = snapshot.stored;
            m_unconfirmed->before[id] = run.before.at(id);
            m_unconfirmed->memory[id] = snapshot;
        }
        m_unconfirmed->outcome = outcome;
        switch (settleUnconfirmedNow()) {
            case SaveState::saved:
                return outcome;  // committed after all: nothing was lost
            case SaveState::notSaved:
                AfxMessageBox(CString(L"The calendars were not saved: ") + kNotStored + L".",
                              MB_OK);
                return NotSaved(DaoErrorKind::commitUnconfirmed, kNotStored);
            default: {
                AfxMessageBox(L"The server did not confirm the save; it may have been stored.",
                              MB_OK);
                SaveOutcome unknown = outcome;
                unknown.state = SaveState::unknown;
                unknown.cause = DaoErrorKind::commitUnconfirmed;
                unknown.reason = kMayBeStored;
                return unknown;
            }
        }
    }
    // What is stored now is what the next save compares with.
    for (const auto& [id, snapshot] : snapshots) {
        m_snapshots[id] = snapshot;
        m_overwrite.erase(id);
        if (!snapshot.rewrite) {
            m_unsaved.erase(id);  // stored as it is in memory
        }
    }
    return outcome;
}

std::optional<SaveOutcome> CFacilityCalendar::refusedUnderPolicy(const SaveRun& run) {
    if (m_policy != SavePolicy::allOrNothing || run.refused.empty()) {
        return std::nullopt;
    }
    // A calendar someone else changed too: nothing is kept (each was told by name).
    SaveOutcome refused = NotSaved(DaoErrorKind::statement, CString());
    for (const int id : run.refused) {
        const CSingleCalendar* calendar = FindCalendar(id);
        refused.refused.push_back(id);
        refused.reason += (refused.reason.IsEmpty() ? L"" : L"; ") +
                          ConflictText(calendar != nullptr ? calendar->GetName() : CString());
    }
    return refused;
}

bool CFacilityCalendar::saveTogether(const std::vector<int>& ids, SaveRun* run) {
    // Its messages (a calendar someone else changed) are shown only if the attempt stands.
    std::vector<std::pair<CString, UINT>> texts;
    std::optional<Failure> failure;
    {
        ScopedMessageBoxHandler collecting([&](const CString& text, UINT type) {
            texts.push_back({text, type});
            return UnattendedAnswer(type);
        });
        m_database->BeginWriteBatch();
        try {
            saveAll(ids, run);
            if (refusedUnderPolicy(*run)) {
                m_database->DropWriteBatch();  // nothing of it is to be kept
            } else {
                m_database->SendWriteBatch();
            }
        } catch (StepByStep&) {
            m_database->DropWriteBatch();
            failure = Failure{DaoErrorKind::statement, CString()};
        } catch (CDaoException* e) {
            m_database->DropWriteBatch();
            failure = TakeFailure(e);
        } catch (...) {
            m_database->DropWriteBatch();
            throw;
        }
    }
    if (!failure) {
        for (const auto& [text, type] : texts) {
            AfxMessageBox(text, type);
        }
        return true;
    }
    if (failure->kind == DaoErrorKind::connectionLost) {
        AfxMessageBox(failure->text, MB_OK);
        throw SaveAborted{failure->kind, failure->text};  // the transaction went with it
    }
    if (IsDatabaseWide(failure->kind)) {
        throw StopSave{failure->kind, failure->text};  // step by step would fail the same way
    }
    run->Clear();
    return false;
}

RowsDigest CFacilityCalendar::StoredCalendar::Digest() const {
    RowsDigest digest;
    for (const Row& row : calendarRows) {
        digest.Add(row.second);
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
    for (const Row& row : zoneRows) {
        digest.Add(row.second);
    }
    return digest;
}

bool CFacilityCalendar::readStoredCalendar(int id, StoredCalendar* rows, CString* why) {
    *rows = StoredCalendar();
    CCalendarSet& calendars = *m_calendarSet;
    calendars.m_pCalendarID = id;
    if (!OpenRows(calendars, m_database, kCalendarRows, why)) {
        return false;
    }
    for (long position = 0; !calendars.IsEOF(); calendars.MoveNext(), ++position) {
        rows->calendarRows.push_back({position, StoredRow(calendars)});
    }
    CCalendarWorkingTimesSet& week = *m_workingTimesSet;
    week.m_pCalendarID = id;
    if (!OpenRows(week, m_database, kWeekRows, why)) {
        return false;
    }
    for (long position = 0; !week.IsEOF(); week.MoveNext(), ++position) {
        if (week.m_DayOfWeek >= 1 && week.m_DayOfWeek <= 7) {
            rows->weekRows[week.m_DayOfWeek - 1].push_back({position, StoredRow(week)});
        } else {
            rows->otherWeekRows.push_back(StoredRow(week));
        }
    }
    CCalendarExceptionSet& exceptions = *m_exceptionSet;
    exceptions.m_pCalendarID = id;
    if (!OpenRows(exceptions, m_database, kExceptionRows, why)) {
        return false;
    }
    for (long position = 0; !exceptions.IsEOF(); exceptions.MoveNext(), ++position) {
        rows->exceptionRows.push_back({position, StoredRow(exceptions)});
    }
    return readStoredTimeZone(id, rows, why);
}

bool CFacilityCalendar::readStoredDigests(const std::vector<int>& ids,
                                          std::map<int, RowsDigest>* digests, CString* why) {
    digests->clear();
    StoredCalendar rows;
    for (const int id : ids) {
        if (!readStoredCalendar(id, &rows, why)) {
            return false;
        }
        (*digests)[id] = rows.Digest();
    }
    return true;
}

CFacilityCalendar::Decision CFacilityCalendar::decide(int id, const StoredCalendar& rows) {
    if (m_overwrite.count(id) != 0) {
        return Decision::write;
    }
    const auto snapshot = m_snapshots.find(id);
    if (snapshot == m_snapshots.end()) {
        // A calendar this set added after it loaded was not stored then: rows under its id now
        // are someone else's.
        return m_loaded && rows.Digest() != RowsDigest() ? Decision::refuse : Decision::write;
    }
    if (snapshot->second.stored == rows.Digest()) {
        return Decision::write;
    }
    // Someone else saved this calendar since this set read it: theirs stays, and is worth a
    // word only when this set changed it too.
    return MemoryDigest(*this, id) == snapshot->second.memory ? Decision::leave : Decision::refuse;
}

void CFacilityCalendar::saveAll(const std::vector<int>& ids, SaveRun* run) {
    StoredCalendar rows;
    CString why;
    const auto nameOf = [&](int id) { return FindCalendar(id)->GetName(); };
    if (m_policy == SavePolicy::allOrNothing) {
        // Every calendar someone else changed too is found, and told, before anything is written.
        for (const int id : ids) {
            if (!readStoredCalendar(id, &rows, &why)) {
                throw SaveRun::Unreadable{why};
            }
            if (decide(id, rows) == Decision::refuse) {
                AfxMessageBox(ConflictText(nameOf(id)), MB_OK);
                run->refused.insert(id);
            }
        }
        if (!run->refused.empty()) {
            return;
        }
    }
    for (size_t a = 0; a < ids.size(); ++a) {
        const int id = ids[a];
        if (!readStoredCalendar(id, &rows, &why)) {
            throw SaveRun::Unreadable{why};
        }
        const Decision decision = decide(id, rows);
        if (decision == Decision::leave) {
            continue;
        }
        if (decision == Decision::refuse) {
            AfxMessageBox(ConflictText(nameOf(id)), MB_OK);
            run->refused.insert(id);
            continue;
        }
        if (refusedUnderPolicy(*run)) {
            continue;  // nothing is kept: the others are only looked at, to be told
        }
        run->before[id] = rows.Digest();
        const bool goOn = saveCalendar(id, nameOf(id), &rows, run);
        run->written[id] = std::move(rows);
        if (!goOn) {
            for (size_t later = a + 1; later < ids.size(); ++later) {
                run->incomplete.insert(ids[later]);  // not saved either
            }
            return;
        }
        if (m_database->IsCollectingWrites() &&
            m_database->GetCollectedWriteCount() >= kWritesPerBatch) {
            m_database->SendWriteBatch();  // a failure here fails the writes sent together
            m_database->BeginWriteBatch();
        }
    }
}

template <typename Step>
bool CFacilityCalendar::guarded(Step&& step) {
    try {
        step();
        return true;
    } catch (CDaoException* e) {
        if (m_database->IsCollectingWrites()) {
            e->Delete();
            throw StepByStep{};
        }
        Failure failure = TakeFailure(e);
        if (IsDatabaseWide(failure.kind) && failure.kind != DaoErrorKind::connectionLost) {
            throw StopSave{failure.kind, failure.text};  // every further write would fail so
        }
        if (failure.kind == DaoErrorKind::connectionLost || m_database->IsTransactionAborted()) {
            AfxMessageBox(failure.text, MB_OK);
            throw SaveAborted{failure.kind, failure.text};
        }
        if (m_policy == SavePolicy::allOrNothing) {
            throw StopSave{failure.kind, failure.text};
        }
        AfxMessageBox(failure.text, MB_OK);
        return false;
    }
}

bool CFacilityCalendar::guardedStep(const std::function<void()>& step) {
    return guarded(step);
}

bool CFacilityCalendar::saveCalendar(int id, const CString& name, StoredCalendar* rows,
                                     SaveRun* run) {
    if (!saveCalendarRow(id, name, rows)) {
        run->incomplete.insert(id);
        return false;
    }
    const bool week = saveWeeklyPattern(id, rows);
    const bool exceptions = saveExceptions(id, name, rows);
    const bool zone = saveTimeZone(id, name, rows);
    if (!week || !exceptions || !zone) {
        run->incomplete.insert(id);
    }
    return true;
}

bool CFacilityCalendar::saveCalendarRow(int id, const CString& name, StoredCalendar* rows) {
    CCalendarSet& calendars = *m_calendarSet;
    if (!rows->calendarRows.empty()) {
        if (m_overwrite.count(id) == 0) {
            return true;  // a stored name is never rewritten
        }
        // Overwritten: the name goes with the rest, so that nothing of theirs mixes with ours.
        const RowDigest named = CalendarRow(name);
        return guarded([&] {
            for (StoredCalendar::Row& row : rows->calendarRows) {
                if (row.first >= 0 && !(row.second == named)) {
                    calendars.SetAbsolutePosition(row.first);
                    calendars.Edit();
                    calendars.m_CalendarName = name;
                    calendars.Update();
                    row.second = named;
                }
            }
        });
    }
    return guarded([&] {
        calendars.AddNew();
        calendars.m_CalendarID = id;
        calendars.m_CalendarName = name;
        calendars.Update();
        rows->calendarRows.push_back({-1, CalendarRow(name)});
    });
}

bool CFacilityCalendar::saveWeeklyPattern(int id, StoredCalendar* rows) {
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    const Array<COleDateTime> none;
    CCalendarWorkingTimesSet& week = *m_workingTimesSet;
    for (int day = 1; day <= 7; ++day) {
        GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
        std::vector<StoredCalendar::Row>& dayRows = rows->weekRows[day - 1];
        const bool written = guarded([&] {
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
            return false;  // the remaining weekdays are skipped; the exceptions are still saved
        }
    }
    return true;
}

bool CFacilityCalendar::saveExceptions(int id, const CString& name, StoredCalendar* rows) {
    CCalendarExceptionSet& exceptions = *m_exceptionSet;
    std::vector<StoredCalendar::Row> replaced;
    // All or none: in a savepoint, which a failure rolls back to the stored ranges (writes sent
    // together need none: any failure among them sends the save step by step).
    WriteTransaction ranges(m_database);
    const bool together = m_database->IsCollectingWrites();
    const bool done =
        guarded([&] {
            if (!together) {
                ranges.Begin();
            }
        }) &&
        guarded([&] {
            for (const StoredCalendar::Row& row : rows->exceptionRows) {
                exceptions.SetAbsolutePosition(row.first);
                exceptions.Delete();
            }
            ForEachExceptionRow(
                *this, id,
                [&](const COleDateTime& from, const COleDateTime& to, bool working,
                    const Array<COleDateTime>& starts, const Array<COleDateTime>& ends) {
                    exceptions.AddNew();
                    exceptions.m_CalendarID = id;
                    exceptions.m_FromDate = from;
                    exceptions.m_ToDate = to;
                    exceptions.m_Working = working ? TRUE : FALSE;
                    WriteSlots(exceptions, starts, ends);
                    exceptions.Update();
                    replaced.push_back({-1, ExceptionRow(from, to, working, starts, ends)});
                });
        }) &&
        guarded([&] {
            if (!together) {
                ranges.Commit();
            }
        });
    if (done) {
        rows->exceptionRows = std::move(replaced);
        return true;
    }
    ranges.Rollback();
    AfxMessageBox(L"The exceptions of calendar " + Quoted(name) +
                      L" were not saved; its stored exceptions are kept.",
                  MB_OK);
    return false;
}

}  // namespace workcal

// CFacilityCalendar: the calendar set bound to the host's project database. loadCalendars
// reads the three calendar tables into the set; saveCalendars writes the set back.
//
// A load reads one consistent state (one read transaction) and replaces, calendar by calendar,
// what it has read completely; calendars that exist only in memory stay. A save is one
// transaction: it is kept whole or not at all, and its message boxes are shown after the commit
// or the rollback, so that no lock is held while a person reads them.
//
// A save writes the calendars that changed since this set last loaded or saved them (those
// added since, those the host asked to overwrite, and those whose stored rows were not in the
// form a save writes, such as a weekday stored in two rows); it neither reads nor writes the
// others, which are stored as they are in memory already. So its work grows with the calendars
// changed, not with the project. "Changed" is told by the set's change number of each
// calendar (CCalendar::GetCalendarChangeCount) and, where that moved, by comparing the
// calendar with what was loaded or saved: a host that changes a calendar through a reference it
// kept calls MarkCalendarsChanged() before it saves. A calendar that a save did not store as it
// is in memory (refused, incomplete, or the save not committed) stays among those the next save
// writes; a save with nothing to write does not touch the database. A calendar whose stored rows
// hold something the load could not read (GetLoadNotes) is left as stored until it is changed.
//
// Several programs may share one database. The set remembers each calendar's stored rows as it
// last loaded or saved them; inside the save's transaction it reads what is stored now of each
// calendar it writes (one query per table and calendar) and leaves alone a loaded calendar that
// someone else changed since: unchanged in memory, it stays as the other writer stored it;
// changed in memory too, the save says that these changes were not saved. A calendar this set
// added after it loaded is new: rows stored meanwhile under its id are someone else's, and count
// as a change of theirs as well. Only a set that never loaded writes its calendars over whatever
// is stored.
//
// After a save, GetLastSaveOutcome says what it did (SaveOutcome.h). A COMMIT that the server
// did not confirm is settled on a fresh connection (rows equal to what was sent count as this
// save's), and a save that cannot tell says so rather than report the work lost or kept. A
// save (and ConfirmLastSave, TakeStoredCalendars) first connects again when the database's
// connection was lost before (CDaoDatabase::Reconnect), so that saving again is a retry.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "persistence/CalendarRecordsets.h"
#include "persistence/CalendarSnapshot.h"
#include "persistence/CalendarTimeZoneRows.h"
#include "persistence/SaveOutcome.h"
#include "platform/dao/DaoDatabase.h"
#include "service/Calendar.h"

namespace workcal {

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
        // The next save that writes this calendar removes the row, or the part of it that the
        // load could not use (GetRowsTheNextSaveRemoves).
        bool removedBySave = false;
    };
    const std::vector<LoadNote>& GetLoadNotes() const { return m_loadNotes; }

    // --- After a save (see SaveOutcome.h) ---

    // What the last save did. A save run inside a transaction of the caller's reports `saved`
    // when its writes went into that transaction; the caller's commit decides the rest.
    const SaveOutcome& GetLastSaveOutcome() const { return m_lastSave; }

    // How the next saves treat a failing write; SavePolicy::goOnAfterFailure unless set.
    void SetSavePolicy(SavePolicy policy) { m_policy = policy; }
    SavePolicy GetSavePolicy() const { return m_policy; }

    // After an unknown outcome: finds out again whether that save was committed (waiting, at
    // most the database's answer limit, for the write lock, which the unconfirmed transaction
    // holds until it ends) and returns the outcome it settles on. A next save does the same
    // first, so that it never repeats a committed save as if it were lost. Any other outcome is
    // returned as it is.
    const SaveOutcome& ConfirmLastSave();

    // "Overwrite their changes": the next save writes these calendars of the set (their names
    // included) over whatever is stored for their ids then, instead of refusing them as changed
    // by someone else. Holds until a save that writes them is committed.
    void OverwriteOnNextSave(const std::vector<int>& ids);

    // "Take theirs": reads only these calendars from the database, in one read transaction, and
    // replaces what the set holds for them (name, weekly pattern, exceptions); the edits of
    // them are dropped, the other calendars and the current calendar stay. A calendar that is no
    // longer stored leaves the set. False, with the error shown, when the tables could not be
    // read; the set is unchanged then. The load notes of these calendars are renewed.
    bool TakeStoredCalendars(const std::vector<int>& ids);

    // Following other writers (a CCalendarWatch tells which calendars they committed): of the
    // calendars `ids`, those whose stored rows are no longer as this set last loaded or saved
    // them (someone else changed, added or deleted them; a commit of this set's own is not
    // one), read in one read transaction. `stored`: the id has a CalendarSummary row now;
    // `changedHere`: this set changed the calendar too since (or added it). A calendar deleted
    // from this set is left out: the set keeps it deleted, and a save leaves its rows. False
    // when the tables could not be read (the recordsets have shown why).
    struct StoredChange {
        int id;
        bool stored;
        bool changedHere;
    };
    bool FindStoredChanges(const std::vector<int>& ids, std::vector<StoredChange>* changes);

    // The stored rows, or parts of rows, that the next save removes although nobody asked for
    // it: what the last load noted as skipped or duplicate (GetLoadNotes) in the calendars the
    // next save writes, which rewrites a calendar's rows from what the set holds. The reason
    // says why the load could not use the row; a host can ask the user before it saves. A
    // calendar that nobody changed keeps such rows; so does one that someone else changed
    // meanwhile, which the save leaves alone after all.
    std::vector<LoadNote> GetRowsTheNextSaveRemoves() const;

private:
    // One calendar's stored rows as the save read them (each row's place in the recordset
    // opened on every row, and its text), or as the save leaves them.
    struct StoredCalendar {
        using Row = std::pair<long, RowDigest>;  // position (-1: added by this save), digest
        std::vector<Row> calendarRows;
        std::vector<Row> weekRows[7];          // by weekday 1 (Sunday) to 7, in the order read
        std::vector<RowDigest> otherWeekRows;  // with a DayOfWeek outside 1 to 7
        std::vector<Row> exceptionRows;
        std::vector<Row> zoneRows;  // CalendarTimeZone
        RowsDigest Digest() const;
    };
    using StoredCalendars = std::map<int, StoredCalendar>;

    // A save whose COMMIT was not confirmed: what it wrote, what was stored before it, and the
    // set in memory as it saved it, to tell afterwards whether it was committed.
    struct UnconfirmedSave {
        std::map<int, RowsDigest> written;
        std::map<int, RowsDigest> before;
        std::map<int, CalendarSnapshot> memory;  // `memory` and `changeCount` of each
        SaveOutcome outcome;                     // what the save reported, had it been committed
    };
    // What a failing save step tells the save as a whole.
    struct StopSave {
        DaoErrorKind kind;
        CString text;
    };
    // One save attempt's bookkeeping.
    struct SaveRun;

    bool canUseDatabase() const;
    // The next save writes calendar `id`: a live calendar of the set that changed since this set
    // last loaded or saved it, was added since, is to be overwritten, or is to be rewritten in
    // our form (CalendarSnapshot::rewrite).
    bool nextSaveWrites(int id) const;
    // The calendars the next save writes, in id order, found among those changed since the last
    // search (by their change numbers) and those not stored as they are in memory then, which
    // they become until a commit stores them. A calendar whose change number moved but whose
    // content is as it was gets the new number in its snapshot.
    std::vector<int> calendarsToWrite();
    // Makes the three recordsets, each on no database (OpenForCalendar supplies it).
    void createRecordsets();
    void closeRecordsets();
    // Reads the rows of the calendar the calendar recordset stands on into `into`; false when
    // one of the shift recordsets cannot be opened. `read` receives the stored rows (its
    // CalendarSummary rows, `calendarRows`, and the shift rows read) and whether a save rewrites
    // them although nobody changed the calendar.
    bool readCalendar(long id, const CString& name, CCalendar& into, const RowsDigest& calendarRows,
                      CalendarSnapshot* read);
    void noteSkipped(int id, const CString& row, const CString& reason);
    // Reads the calendar of the calendar recordset's current row into the set (see
    // loadCalendars); `calendarRows` counts and digests each id's CalendarSummary rows. False
    // when the calendar's shift rows could not be opened.
    bool loadCurrentRow(std::map<int, std::pair<int, RowsDigest>>* calendarRows);
    // Gives calendar `id` of this set the content read into `fresh` (calendar `id` of `from`,
    // its time zone too).
    void adoptCalendar(int id, const CString& name, CSingleCalendar& fresh, const CCalendar& from);
    // Opens the three recordsets on the stored rows of calendar `id` (one query each); false,
    // with the reason in `why` (not shown), when a table cannot be read. Writes address the rows
    // by their places in the recordsets until the next calendar is read.
    bool readStoredCalendar(int id, StoredCalendar* rows, CString* why);
    // The digests of the stored rows of these calendars; false as readStoredCalendar.
    bool readStoredDigests(const std::vector<int>& ids, std::map<int, RowsDigest>* digests,
                           CString* why);
    // What the save does with calendar `id`, whose rows are stored as `rows` now.
    enum class Decision { write, leave, refuse };
    Decision decide(int id, const StoredCalendar& rows);
    // The save proper, in the write transaction it begins; its outcome.
    SaveOutcome saveInTransaction();
    // Under SavePolicy::allOrNothing, the outcome of a save refused for the calendars someone
    // else changed too (each told in its message), when `run` refused any.
    std::optional<SaveOutcome> refusedUnderPolicy(const SaveRun& run);
    // Where a save whose COMMIT was not confirmed stands, from the digests of the rows stored
    // now of the calendars it wrote (read under the write lock): each calendar that is stored as
    // that save wrote it gets that save's snapshot. Returns the state this tells for that save,
    // and forgets it.
    SaveState settleUnconfirmed(const std::map<int, RowsDigest>& stored);
    // Reconnects a lost connection, takes the write lock waiting at most the answer limit, reads
    // what is stored and settles the unconfirmed save; unknown when any of it fails.
    SaveState settleUnconfirmedNow();
    // Reads, decides and writes calendar by calendar, for the calendars `ids`; `run` receives
    // the calendars written, each with its rows as the save leaves them and as they were
    // before, and those refused or incomplete. Throws SaveRun::Unreadable when a calendar's rows
    // cannot be read.
    void saveAll(const std::vector<int>& ids, SaveRun* run);
    // saveAll with the writes sent together and no savepoints: true when it went through;
    // false, with the transaction rolled back, when a write failed.
    bool saveTogether(const std::vector<int>& ids, SaveRun* run);
    // Saves one calendar in its three steps, keeping `rows` up to date with each write; false
    // when the save must stop.
    bool saveCalendar(int id, const CString& name, StoredCalendar* rows, SaveRun* run);
    // Adds the calendar's row if it has none (rewrites its name when it is overwritten); false
    // when that fails.
    bool saveCalendarRow(int id, const CString& name, StoredCalendar* rows);
    // Writes the weekday rows; a failed write skips the remaining weekdays. False when one failed.
    bool saveWeeklyPattern(int id, StoredCalendar* rows);
    // Replaces the stored exception ranges, all or none. False when they were kept.
    bool saveExceptions(int id, const CString& name, StoredCalendar* rows);

    // --- The calendars' time zones (FacilityCalendarZones.cpp) ---
    // Whether the database keeps zones (CalendarTimeZone), found out for a load or a save.
    void findZoneTable();
    // Reads the stored zones of every calendar (`id` -1) or of one, for readCalendar; false, with
    // the error shown, when the table cannot be read.
    bool readStoredZones(long id);
    // Gives calendar `id` of `into` the stored zone that readStoredZones read, adding its row to
    // `rows` (and its form to `kept` when the load cannot use it, which a save then leaves).
    void readTimeZone(int id, CCalendar& into, RowsDigest* rows, RowsDigest* kept);
    // The stored zone rows of calendar `id`, with their places, for a save; false as
    // readStoredCalendar.
    bool readStoredTimeZone(int id, StoredCalendar* rows, CString* why);
    // Writes the calendar's zone row (none when it is floating). False when it could not: a
    // zoned calendar in a database without the table keeps its other rows and says so.
    bool saveTimeZone(int id, const CString& name, StoredCalendar* rows);
    // Runs one write step: true when it went through; a failure is shown and answers false, or
    // ends the save (StopSave, SaveAborted) when the policy or the failure's kind asks for it.
    template <typename Step>
    bool guarded(Step&& step);
    // guarded, for steps written outside the save's own file.
    bool guardedStep(const std::function<void()>& step);

    CDaoDatabase* m_database;
    CCalendarSet* m_calendarSet;
    CCalendarWorkingTimesSet* m_workingTimesSet;
    CCalendarExceptionSet* m_exceptionSet;
    std::map<int, CalendarSnapshot> m_snapshots;  // by id: as this set last loaded or saved it
    std::vector<LoadNote> m_loadNotes;            // of the last load
    bool m_loaded = false;  // a load has read CalendarSummary: calendars without a
                            // snapshot were not stored then
    SavePolicy m_policy = SavePolicy::goOnAfterFailure;
    SaveOutcome m_lastSave;
    std::set<int> m_overwrite;  // written over what is stored by the next save
    // The change number at the last search for the calendars to write, and what that search
    // found that is not stored as it is in memory yet (refused, incomplete, not reached, or
    // the save not committed): the next search looks at these and at the changes since.
    std::uint64_t m_lookedAt = 0;
    std::set<int> m_unsaved;
    std::unique_ptr<UnconfirmedSave> m_unconfirmed;  // a save not yet known to be committed
    // The zones: whether the database has their table (as the last load or save found), the
    // rows a load read, by calendar, and the recordset a save reads and writes them through
    // (made when first needed, never copied).
    bool m_zoneTable = false;
    std::map<int, std::vector<CString>> m_zonesRead;
    std::unique_ptr<CCalendarTimeZoneSet> m_timeZoneSet;
};

}  // namespace workcal

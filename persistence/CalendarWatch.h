// CCalendarWatch: follows what other programs commit to a project database, calendar by
// calendar, through its change notices (CalendarRevisions.h).
//
// A watch has a connection of its own. It listens first and then reads the revision and the name
// of every calendar: what it reports later is told apart from that (added, changed, renamed,
// deleted), and each report moves its baseline on, so a change is reported once. Wait blocks at
// most the time given. PostgreSQL tells it at once which calendars a commit changed; on SQLite it
// looks every 10 ms whether another connection committed and then reads the revisions.
//
// Several commits of one calendar between two looks are one report, whose revision is the
// latest (on PostgreSQL, revision - previousRevision commits). When the connection is lost (a
// server restart) Wait says so once and connects again, once a second while it waits; once
// connected it reports what changed meanwhile, found by the revisions. A read of the changes
// that fails otherwise (a lock held longer than the busy timeout) is told in `reason` and made
// again after 200 ms or at the next notice, so nothing it was to report is missed.
//
// CBackgroundCalendarWatch runs a watch on a thread of its own, for a user interface that must
// never wait: it takes what was reported so far at once, or learns from a descriptor that
// something was (ReadyHandle).
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/String.h"
#include "platform/WakeSignal.h"
#include "platform/dao/DaoDatabase.h"

namespace workcal {

// One calendar that changed since the watch last reported it.
struct CalendarChange {
    enum class Kind {
        added,    // stored now, and not before (or deleted before)
        changed,  // stored before and now, under the same name
        renamed,  // stored before and now, under another name (its rows may have changed too)
        deleted,  // stored before, not now
    };
    int id = 0;
    Kind kind = Kind::changed;
    CString name;                    // as stored now; for a deleted calendar the name it had
    CString previousName;            // renamed: the name before
    long long revision = 0;          // CalendarRevision.Revision now
    long long previousRevision = 0;  // as the watch saw it before (0: never)
};

// "added", "changed", "renamed", "deleted".
const char* CalendarChangeWord(CalendarChange::Kind kind);

// What one Wait saw.
struct CalendarWatchReport {
    std::vector<CalendarChange> changes;  // in id order
    bool lost = false;         // the connection was lost (`reason` says how); reported once
    bool reconnected = false;  // connected again; `changes` holds what changed meanwhile
    CString reason;
};

class CCalendarWatch {
public:
    CCalendarWatch();
    ~CCalendarWatch();
    CCalendarWatch(const CCalendarWatch&) = delete;
    CCalendarWatch& operator=(const CCalendarWatch&) = delete;

    // Connects to the database `name` (as CDaoDatabase::Open takes it), listens and reads the
    // baseline. False, without a connection kept, when the database has no CalendarRevision
    // table (it sends no notices). Throws CDaoException* when it cannot be opened or read.
    bool Start(const CString& name);
    bool IsStarted() const { return m_database != nullptr; }
    // Waits at most `timeoutMs` (0: only what has come already) for committed changes.
    CalendarWatchReport Wait(int timeoutMs);
    bool IsConnected() const { return m_connected; }
    // The calendars as the watch last saw them: id -> revision (tests, and a caller that wants
    // its own baseline).
    std::map<int, long long> Revisions() const;
    // The watch's own connection, for a toolkit's socket notifier (CDaoDatabase::GetChangeSocket).
    CDaoDatabase* Database() { return m_database.get(); }

private:
    struct Seen {
        long long revision = 0;
        bool deleted = true;
        CString name;
    };
    // Listens on the project's channel and reads what is stored now into `now`.
    void listen();
    // The rows of these calendars (all when `ids` is empty).
    std::map<int, Seen> read(const std::vector<int>& ids);
    // Reports each calendar of `now` that differs from what was seen, and remembers it.
    void compare(const std::map<int, Seen>& now, CalendarWatchReport* report);
    // One attempt to connect again; true when it worked.
    bool reconnect(CalendarWatchReport* report);

    std::unique_ptr<CDaoDatabase> m_database;
    std::map<int, Seen> m_seen;  // by id: as last reported
    bool m_connected = false;
    bool m_postgres = false;
    long long m_lastAttemptMs = 0;  // the last attempt to connect again, steady clock
    // A read of the changes failed: it is made again (m_unread: the notified ids it was to read
    // on PostgreSQL; on SQLite it reads every calendar).
    bool m_readAgain = false;
    std::set<int> m_unread;
    long long m_lastReadFailureMs = 0;
};

class CBackgroundCalendarWatch {
public:
    CBackgroundCalendarWatch();
    ~CBackgroundCalendarWatch();  // stops the thread (within about 100 ms)
    CBackgroundCalendarWatch(const CBackgroundCalendarWatch&) = delete;
    CBackgroundCalendarWatch& operator=(const CBackgroundCalendarWatch&) = delete;

    // Starts the watch here (CCalendarWatch::Start: it connects and reads the baseline before it
    // returns, so that nothing committed afterwards is missed), then runs it on its thread.
    bool Start(const CString& name);
    // What was reported since the last call, at once (merged: one change per calendar, the
    // latest, with the first previous revision and name).
    CalendarWatchReport TakeReport();
    // Waits at most `timeoutMs` until something was reported, then takes it.
    CalendarWatchReport WaitForReport(int timeoutMs);
    // Readable while a report waits to be taken (for a toolkit's socket notifier); -1 when not
    // started.
    int ReadyHandle() const { return m_ready.Handle(); }

private:
    void run();

    CCalendarWatch m_watch;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_reported;
    CalendarWatchReport m_pending;  // guarded by m_mutex
    CWakeSignal m_ready;
};

}  // namespace workcal

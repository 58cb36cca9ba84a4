/*
 * Finds out which calendars other connections changed by comparing the stored revisions, Deleted
 * marks and names with a remembered baseline, m_seen. Start listens and fills the baseline; Wait
 * then sleeps until a notice comes, reads the rows concerned and has compare turn the differences
 * into changes and move the baseline on. A failed read or a lost connection is kept as state in
 * the watch, so that a later pass or a later Wait resumes from it. The background variant repeats
 * short Waits on its own thread and merges their reports into one pending report under a mutex,
 * from which readers take.
 */
#include "persistence/CalendarWatch.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <set>

#include "persistence/CalendarRevisions.h"
#include "platform/dao/DaoRecordset.h"

namespace workcal {

namespace {

// The revision, the Deleted mark and the stored name of calendars (-1: of all), read only.
class CRevisionSet : public CDaoRecordset {
public:
    explicit CRevisionSet(CDaoDatabase* database) : CDaoRecordset(database) {
        m_nFields = 4;
        m_nParams = 1;
        m_nDefaultType = dbOpenSnapshot;
    }
    long m_CalendarID = 0;
    long m_Revision = 0;
    BOOL m_Deleted = FALSE;
    CString m_CalendarName;
    long m_pCalendarID = -1;

    CString GetDefaultSQL() override {
        // The LEFT JOIN keeps the revision rows of calendars that have no CalendarSummary row any
        // more, with a null name; an inner join would hide deletions from compare.
        return L"PARAMETERS pCalendarID Long; SELECT CalendarRevision.CalendarID, "
               L"CalendarRevision.Revision, CalendarRevision.Deleted, "
               L"CalendarSummary.CalendarName FROM CalendarRevision LEFT JOIN CalendarSummary ON "
               L"CalendarSummary.CalendarID = CalendarRevision.CalendarID WHERE "
               L"pCalendarID = CalendarRevision.CalendarID OR pCalendarID = -1";
    }
    void DoFieldExchange(CDaoFieldExchange* pFX) override {
        pFX->SetFieldType(CDaoFieldExchange::outputColumn);
        DFX_Long(pFX, L"[CalendarID]", m_CalendarID);
        DFX_Long(pFX, L"[Revision]", m_Revision);
        DFX_Bool(pFX, L"[Deleted]", m_Deleted);
        DFX_Text(pFX, L"[CalendarName]", m_CalendarName);
        pFX->SetFieldType(CDaoFieldExchange::param);
        DFX_Long(pFX, L"[pCalendarID]", m_pCalendarID);
    }
};

// The name of the project's notice channel (PostgreSQL).
class CChannelSet : public CDaoRecordset {
public:
    explicit CChannelSet(CDaoDatabase* database) : CDaoRecordset(database) {
        m_nFields = 1;
        m_nDefaultType = dbOpenSnapshot;
    }
    CString m_Channel;
    CString GetDefaultSQL() override { return CStringFromUtf8(NoticeChannelQuery()); }
    void DoFieldExchange(CDaoFieldExchange* pFX) override {
        pFX->SetFieldType(CDaoFieldExchange::outputColumn);
        DFX_Text(pFX, L"[Channel]", m_Channel);
    }
};

// A notice with more ids than this is answered by reading every calendar at once.
constexpr size_t kIdsReadOneByOne = 50;
// While the connection is lost, an attempt to connect again at most this often.
constexpr long long kReconnectEveryMs = 1000;
// After a read of the changes failed, it is made again after this long (or at the next notice).
constexpr long long kReadAgainAfterMs = 200;

long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The ids of notice payloads ("3,17,42"); what is not an id is left out.
std::set<int> IdsOf(const std::vector<std::string>& payloads) {
    std::set<int> ids;
    for (const std::string& payload : payloads) {
        size_t start = 0;
        while (start <= payload.size()) {
            // Without a further comma find gives npos, which min cuts to the payload's end; start
            // then passes the size and the loop ends. "3,,x,42" gives 3 and 42.
            const size_t end = std::min(payload.find(',', start), payload.size());
            const std::string text = payload.substr(start, end - start);
            char* stop = nullptr;
            const long value = std::strtol(text.c_str(), &stop, 10);
            // The number must fill the whole piece: "12a" stops at the "a" and is dropped.
            if (!text.empty() && stop != nullptr && *stop == '\0') {
                ids.insert(static_cast<int>(value));
            }
            start = end + 1;
        }
    }
    return ids;
}

}  // namespace

const char* CalendarChangeWord(CalendarChange::Kind kind) {
    switch (kind) {
        case CalendarChange::Kind::added:
            return "added";
        case CalendarChange::Kind::changed:
            return "changed";
        case CalendarChange::Kind::renamed:
            return "renamed";
        case CalendarChange::Kind::deleted:
            return "deleted";
    }
    return "changed";
}

CCalendarWatch::CCalendarWatch() = default;
CCalendarWatch::~CCalendarWatch() = default;

bool CCalendarWatch::Start(const CString& name) {
    auto database = std::make_unique<CDaoDatabase>();
    // The connection stays local until the check has passed, so a false return or an exception
    // leaves the watch without it.
    database->Open(name);
    if (!ChangeNoticesExist(*database)) {
        return false;
    }
    m_database = std::move(database);
    m_postgres = m_database->IsPostgres();
    // Listening comes before reading: a commit between the two is then in the baseline and its
    // notice finds no difference. In the other order it would be in neither.
    listen();
    m_seen = read({});
    m_connected = true;
    return true;
}

void CCalendarWatch::listen() {
    std::string channel;
    if (m_postgres) {
        CChannelSet set(m_database.get());
        set.Open();
        channel = set.IsEOF() ? "" : Utf8FromCString(set.m_Channel);
        set.Close();
    }
    m_database->ListenForChanges(channel);
}

std::map<int, CCalendarWatch::Seen> CCalendarWatch::read(const std::vector<int>& ids) {
    std::map<int, Seen> now;
    CRevisionSet set(m_database.get());
    // Several joined rows of one id fall into one entry, which keeps the first name that is not
    // empty.
    const auto take = [&] {
        for (; !set.IsEOF(); set.MoveNext()) {
            Seen& seen = now[static_cast<int>(set.m_CalendarID)];
            seen.revision = set.m_Revision;
            seen.deleted = set.m_Deleted != FALSE;
            if (!set.IsFieldNull(&set.m_CalendarName) && seen.name.IsEmpty()) {
                seen.name = set.m_CalendarName;
            }
        }
    };
    // One read transaction, so that the rows are of one state.
    m_database->BeginTrans(DaoTransaction::read);
    try {
        if (ids.empty() || ids.size() > kIdsReadOneByOne) {
            set.m_pCalendarID = -1;
            set.Open();
            take();
        } else {
            for (const int id : ids) {
                // The open recordset is re-run with each new id instead of being opened again.
                set.m_pCalendarID = id;
                if (set.IsOpen()) {
                    set.Requery();
                } else {
                    set.Open();
                }
                take();
            }
        }
        if (set.IsOpen()) {
            set.Close();
        }
        m_database->Rollback();
    } catch (...) {
        if (set.IsOpen()) {
            set.Close();
        }
        m_database->Rollback();
        throw;
    }
    // Every row was read, so the ids nobody asked for go; the result is the same as that of
    // reading one by one.
    if (!ids.empty() && ids.size() > kIdsReadOneByOne) {
        const std::set<int> wanted(ids.begin(), ids.end());
        std::erase_if(now, [&](const auto& entry) { return wanted.count(entry.first) == 0; });
    }
    return now;
}

// Only ids in `now` are looked at, so an id that is missing there is not taken for deleted; a
// deletion shows by its mark alone.
void CCalendarWatch::compare(const std::map<int, Seen>& now, CalendarWatchReport* report) {
    for (const auto& [id, seen] : now) {
        auto known = m_seen.find(id);
        // An unknown id starts from a default Seen, which is deleted and at revision 0; its first
        // stored state therefore comes out as added, with previousRevision 0.
        const Seen before = known != m_seen.end() ? known->second : Seen();
        if (known != m_seen.end() && before.revision == seen.revision &&
            before.deleted == seen.deleted && before.name == seen.name) {
            continue;
        }
        if (known != m_seen.end() && seen.revision < before.revision) {
            continue;  // an older state than the one reported already
        }
        // The baseline moves before the test for two deleted states, so those are remembered too,
        // though not reported.
        m_seen[id] = seen;
        if (before.deleted && seen.deleted) {
            continue;  // rows of no calendar: nothing a reader follows
        }
        CalendarChange change;
        change.id = id;
        change.revision = seen.revision;
        change.previousRevision = before.revision;
        // A deleted calendar's name comes from the baseline, as its row may no longer have one.
        change.name = seen.deleted ? before.name : seen.name;
        // The order of the tests matters, since an added calendar usually differs in name as well.
        // From revision 4 "Plant" to revision 6 "Site", both stored, the change is renamed, with
        // previousRevision 4 and previousName "Plant".
        if (seen.deleted) {
            change.kind = CalendarChange::Kind::deleted;
        } else if (before.deleted) {
            change.kind = CalendarChange::Kind::added;
        } else if (before.name != seen.name) {
            change.kind = CalendarChange::Kind::renamed;
            change.previousName = before.name;
        } else {
            change.kind = CalendarChange::Kind::changed;
        }
        report->changes.push_back(change);
    }
}

CalendarWatchReport CCalendarWatch::Wait(int timeoutMs) {
    CalendarWatchReport report;
    if (m_database == nullptr) {
        return report;
    }
    const long long deadline = NowMs() + std::max(timeoutMs, 0);
    for (;;) {
        if (!m_connected) {
            // A loss stamps m_lastAttemptMs as well, so the first attempt comes a second after it.
            // Success returns at once, even when nothing changed meanwhile.
            if (NowMs() - m_lastAttemptMs >= kReconnectEveryMs && reconnect(&report)) {
                return report;
            }
            const long long now = NowMs();
            if (now >= deadline) {
                return report;
            }
            const long long nextAttempt = m_lastAttemptMs + kReconnectEveryMs;
            // Sleeps to the deadline or the next attempt, whichever is sooner, but at least 1 ms,
            // so that an attempt already due cannot ask for no sleep. With the last attempt at
            // 5000, now 5100 and the deadline 5400, it sleeps 300 ms.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::max(1LL, std::min(deadline, nextAttempt) - now)));
            continue;
        }
        try {
            std::vector<std::string> payloads;
            const long long now = NowMs();
            const long long readAgainAt = m_lastReadFailureMs + kReadAgainAfterMs;
            // A pending re-read shortens the wait, and one already due skips it. After a failure
            // at 1000, with now 1050 and the deadline 5000, the wait ends at 1200 unless a notice
            // comes first.
            if (!m_readAgain || now < readAgainAt) {
                const long long until = m_readAgain ? std::min(deadline, readAgainAt) : deadline;
                const bool came = m_database->WaitForChanges(
                    static_cast<int>(std::max(0LL, until - now)), &payloads);
                // Without a notice, only a re-read still within the deadline goes on; otherwise
                // m_readAgain stays set for the next Wait.
                if (!came && (!m_readAgain || NowMs() >= deadline)) {
                    return report;
                }
                // A notice came, or it is time to read again what a failed read was to read.
            }
            // Whatever else came meanwhile belongs to the same look.
            m_database->WaitForChanges(0, &payloads);
            if (m_postgres) {
                const std::set<int> changed = IdsOf(payloads);
                // Ids add up here across failed reads, so a new notice does not push out the older
                // ones. A notice without a usable id reads nothing and the wait goes on.
                m_unread.insert(changed.begin(), changed.end());
                if (m_unread.empty()) {
                    m_readAgain = false;
                    continue;
                }
            }
            // Until the read succeeds, what it is to read stays to be read.
            m_readAgain = true;
            // Off PostgreSQL m_unread is empty, which makes read take every calendar. read
            // finishes before compare touches the baseline, so an exception from it leaves m_seen,
            // m_readAgain and m_unread as they were.
            compare(read(std::vector<int>(m_unread.begin(), m_unread.end())), &report);
            m_readAgain = false;
            m_unread.clear();
            // A notice whose rows match the baseline is no result: the loop waits on for the rest
            // of the time.
            if (!report.changes.empty() || NowMs() >= deadline) {
                return report;
            }
        } catch (CDaoException* e) {
            const DaoErrorKind kind =
                e->m_pErrorInfo != nullptr ? e->m_pErrorInfo->m_kind : DaoErrorKind::statement;
            const CString text = TakeDaoExceptionText(e);
            // Both tests must hold: an error of another kind still counts as a loss when the
            // connection is down.
            if (kind != DaoErrorKind::connectionLost && m_database->IsConnected()) {
                // A read that failed (a lock held too long): it is made again a little later,
                // or at the next notice, so that what it was to report is not missed.
                m_lastReadFailureMs = NowMs();
                report.reason = text;
                return report;
            }
            // Later Waits now go to the reconnect branch, which is why the loss is told once.
            m_connected = false;
            m_lastAttemptMs = NowMs();
            report.lost = true;
            report.reason = text;
            return report;
        }
    }
}

bool CCalendarWatch::reconnect(CalendarWatchReport* report) {
    // Stamped before the attempt, so that a failed one also holds off the next.
    m_lastAttemptMs = NowMs();
    try {
        m_database->Reconnect();
        // Same order as in Start: listen, then read. Reading every calendar makes up for the
        // notices missed while the connection was down.
        listen();
        compare(read({}), report);
    } catch (CDaoException* e) {
        e->Delete();
        return false;
    }
    m_connected = true;
    m_readAgain = false;  // everything was read
    m_unread.clear();
    report->reconnected = true;
    return true;
}

std::map<int, long long> CCalendarWatch::Revisions() const {
    std::map<int, long long> revisions;
    // Calendars seen as deleted are included, with their last revision.
    for (const auto& [id, seen] : m_seen) {
        revisions[id] = seen.revision;
    }
    return revisions;
}

// --- On a thread of its own ---

namespace {

// A thread's look at the watch ends at least this often, to see whether it is to stop.
constexpr int kStopCheckMs = 100;

// `later` merged into `earlier`: one change per calendar, from the first state to the last.
void Merge(CalendarWatchReport* earlier, CalendarWatchReport later) {
    earlier->lost = earlier->lost || later.lost;
    earlier->reconnected = earlier->reconnected || later.reconnected;
    if (!later.reason.IsEmpty()) {
        earlier->reason = later.reason;
    }
    for (CalendarChange& change : later.changes) {
        auto found = std::find_if(earlier->changes.begin(), earlier->changes.end(),
                                  [&](const CalendarChange& c) { return c.id == change.id; });
        if (found == earlier->changes.end()) {
            earlier->changes.push_back(std::move(change));
            continue;
        }
        // These are saved before *found is overwritten. Renamed from A to B and then from B to A
        // becomes changed, without a previous name but with the first previousRevision. Added and
        // then deleted stays deleted; deleted and then added stays added.
        const bool wasAdded = found->kind == CalendarChange::Kind::added;
        const CString firstName =
            found->kind == CalendarChange::Kind::renamed ? found->previousName : found->name;
        const long long firstRevision = found->previousRevision;
        *found = std::move(change);
        found->previousRevision = firstRevision;
        if (wasAdded && found->kind != CalendarChange::Kind::deleted) {
            found->kind = CalendarChange::Kind::added;  // under its latest name, and no other
            found->previousName.Empty();
        } else if (found->kind == CalendarChange::Kind::renamed ||
                   found->kind == CalendarChange::Kind::changed) {
            found->previousName = firstName;
            found->kind = firstName == found->name ? CalendarChange::Kind::changed
                                                   : CalendarChange::Kind::renamed;
            if (found->kind == CalendarChange::Kind::changed) {
                found->previousName.Empty();
            }
        }
    }
    // New ids were appended at the end, so the id order has to be restored.
    std::sort(earlier->changes.begin(), earlier->changes.end(),
              [](const CalendarChange& a, const CalendarChange& b) { return a.id < b.id; });
}

}  // namespace

CBackgroundCalendarWatch::CBackgroundCalendarWatch() = default;

CBackgroundCalendarWatch::~CBackgroundCalendarWatch() {
    // The flag must be set before the join, or run would never end. The join also has to precede
    // the destruction of the members that the thread uses.
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool CBackgroundCalendarWatch::Start(const CString& name) {
    if (!m_watch.Start(name)) {
        return false;
    }
    // From here on only the new thread uses m_watch, which has no lock of its own; other threads
    // meet it through m_pending and m_ready.
    m_thread = std::thread([this] { run(); });
    return true;
}

void CBackgroundCalendarWatch::run() {
    while (!m_stop) {
        CalendarWatchReport report = m_watch.Wait(kStopCheckMs);
        // A Wait that just timed out, or that brought only a reason, wakes nobody.
        if (report.changes.empty() && !report.lost && !report.reconnected) {
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Merge(&m_pending, std::move(report));
        }
        m_ready.Set();
        m_reported.notify_all();
    }
}

CalendarWatchReport CBackgroundCalendarWatch::TakeReport() {
    std::lock_guard<std::mutex> lock(m_mutex);
    CalendarWatchReport report = std::move(m_pending);
    // Moving copies the two flags rather than clearing them, so without this reset a loss would be
    // reported again.
    m_pending = CalendarWatchReport();
    m_ready.Clear();
    return report;
}

CalendarWatchReport CBackgroundCalendarWatch::WaitForReport(int timeoutMs) {
    {
        // The inner block gives the mutex back before TakeReport locks it again; std::mutex is not
        // recursive.
        std::unique_lock<std::mutex> lock(m_mutex);
        // The condition lets a report that is already pending through at once and ignores spurious
        // wake-ups. After a timeout the report taken may be empty.
        m_reported.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), [this] {
            return !m_pending.changes.empty() || m_pending.lost || m_pending.reconnected;
        });
    }
    return TakeReport();
}

}  // namespace workcal

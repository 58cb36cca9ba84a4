#include "python/src/Project.h"

#include "host/Editing.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "persistence/StoredCalendarRows.h"
#include "platform/TimeZone.h"
#include "python/src/Errors.h"
#include "service/CalendarIds.h"

namespace workcal::python {

namespace {

std::shared_ptr<const zone::TimeZone> LocateZone(const std::string& zoneName) {
    if (zoneName.empty()) {
        return nullptr;
    }
    std::string reason;
    auto found = zone::TimeZone::Locate(zoneName, &reason);
    if (!found) {
        Raise(ErrorKind::usage, "zone: " + reason);
    }
    return found;
}

}  // namespace

Project::Project(std::string db) : m_db(std::move(db)) {
    Guarded(ErrorKind::database, [&] {
        m_database = OpenProjectDatabase(m_db);
        m_set = std::make_unique<CFacilityCalendar>(m_database.get());
        const std::string failure = LoadFailure([this] { m_set->LoadCalendars(); });
        if (!failure.empty()) {
            Raise(ErrorKind::database,
                  ShownName(m_db) + ": loading the calendars failed: " + failure);
        }
    });
}

Project::~Project() = default;

CFacilityCalendar& Project::Set() {
    if (IsClosed()) {
        Raise(ErrorKind::other, ShownName(m_db) + ": the project is closed");
    }
    return *m_set;
}

CDaoDatabase& Project::Database() {
    Set();
    return *m_database;
}

void Project::Close() {
    m_set.reset();
    m_database.reset();
}

void Project::RequireCalendar(int id) {
    if (Set().FindCalendar(id) == nullptr) {
        Raise(ErrorKind::usage, ShownName(m_db) + ": calendar " + std::to_string(id) +
                                    " is no longer in the project");
    }
}

std::string Project::CalendarName(int id) {
    const CSingleCalendar* calendar = Set().FindCalendar(id);
    return "calendar " + std::to_string(id) + " \"" +
           TerminalText(calendar != nullptr ? Text(calendar->GetName()) : "") + "\"";
}

int Project::New(const std::string& name, int copyOf, const std::string* zoneName) {
    CFacilityCalendar& set = Set();
    if (copyOf != -1) {
        RequireCalendar(copyOf);
    }
    const auto zone = zoneName != nullptr ? LocateZone(*zoneName) : nullptr;
    return Guarded(ErrorKind::usage, [&] {
        const CString checked = CheckCalendarName(set, name);
        // The id is drawn as the New Calendar dialog draws it, never one in use.
        const int id = NewCalendarId(set);
        if (id == -1) {
            Raise(ErrorKind::other, TakeShownMessages());
        }
        set.AddNewCalendar(id, checked, false);
        set.Calendar(id).SetModified(true);  // as the dialog marks it, so that a save writes it
        if (copyOf != -1) {
            set.CopyCalendar(id, copyOf);  // its zone too
        }
        if (zoneName != nullptr) {
            set.SetCalendarTimeZone(id, zone);
        }
        m_deleted.erase(id);
        return id;
    });
}

void Project::Rename(int id, const std::string& name) {
    RequireCalendar(id);
    Guarded(ErrorKind::usage, [&] {
        const CString checked = CheckCalendarName(Set(), name, id);
        Set().Calendar(id).SetName(checked);
        // The set's save never rewrites a stored name: the save rewrites the name row itself.
        m_renamed.insert(id);
    });
}

void Project::Delete(int id) {
    RequireCalendar(id);
    // The editor's rule: the last calendar (and one in use) is never deleted.
    const CalendarDeleteRefusal refusal = DeleteRefusal(Set(), id);
    if (refusal != CalendarDeleteRefusal::None) {
        Raise(ErrorKind::usage, Utf8FromCString(DeleteRefusalText(refusal)));
    }
    Set().DeleteCalendar(id);
    // The set's save keeps a deleted calendar's rows, as the editor's OK must: the save removes
    // them itself.
    m_renamed.erase(id);
    m_deleted.insert(id);
}

void Project::SetZone(int id, const std::string& zoneName) {
    RequireCalendar(id);
    Set().SetCalendarTimeZone(id, LocateZone(zoneName));
    Set().Calendar(id).SetModified(true);
}

namespace {

// SaveAtomically, its refusal for calendars others changed told as a conflict.
void SaveSet(CDaoDatabase& database, CFacilityCalendar& set, const std::string& db,
             bool dropUnreadable) {
    try {
        SaveAtomically(database, set, db,
                       dropUnreadable ? UnreadableRows::drop : UnreadableRows::keep);
    } catch (const CliError& e) {
        const std::vector<int>& refused = set.GetLastSaveOutcome().refused;
        if (!refused.empty()) {
            throw BindingError{ErrorKind::conflict, e.message, refused};
        }
        Raise(ErrorKind::database, e.message);
    }
}

}  // namespace

void Project::Save(const std::vector<int>& overwrite, bool dropUnreadable) {
    CFacilityCalendar& set = Set();
    CDaoDatabase& database = Database();
    std::vector<int> renamed;
    for (const int id : m_renamed) {
        if (set.FindCalendar(id) != nullptr) {
            renamed.push_back(id);
        }
    }
    std::vector<int> deleted;
    for (const int id : m_deleted) {
        if (set.FindCalendar(id) == nullptr) {
            deleted.push_back(id);
        }
    }
    Guarded(ErrorKind::database, [&] {
        if (!overwrite.empty()) {
            set.OverwriteOnNextSave(overwrite);
        }
        if (renamed.empty() && deleted.empty()) {
            SaveSet(database, set, m_db, dropUnreadable);
            return;
        }
        // The set's save, the names and the deletions in one transaction: the set's save runs
        // inside it (it reads the names it compares before they are rewritten).
        database.BeginTrans(DaoTransaction::write);
        try {
            SaveSet(database, set, m_db, dropUnreadable);
            for (const int id : renamed) {
                RenameStoredCalendar(database, id, set.FindCalendar(id)->GetName());
            }
            for (const int id : deleted) {
                DeleteStoredCalendar(database, id);
            }
        } catch (CDaoException* e) {
            database.Rollback();
            Raise(ErrorKind::database,
                  ShownName(m_db) + ": nothing was saved: " + Text(TakeDaoExceptionText(e)));
        } catch (...) {
            database.Rollback();
            throw;
        }
        try {
            database.CommitTrans();
        } catch (CDaoException* e) {
            Raise(ErrorKind::database,
                  ShownName(m_db) + ": nothing was saved: " + Text(TakeDaoExceptionText(e)));
        }
        // What the set remembers of the renamed calendars' stored rows now holds their names.
        if (!renamed.empty()) {
            set.TakeStoredCalendars(renamed);
            TakeShownMessages();  // a failure here leaves the save stored; the next save tells
        }
    });
    m_renamed.clear();
    m_deleted.clear();
}

void Project::Reload(const std::vector<int>& ids) {
    CFacilityCalendar& set = Set();
    Guarded(ErrorKind::database, [&] {
        if (ids.empty()) {
            const std::string failure = LoadFailure([&] { set.LoadCalendars(); });
            if (!failure.empty()) {
                Raise(ErrorKind::database,
                      ShownName(m_db) + ": loading the calendars failed: " + failure);
            }
            m_renamed.clear();
            m_deleted.clear();
            return;
        }
        if (!set.TakeStoredCalendars(ids)) {
            Raise(ErrorKind::database,
                  ShownName(m_db) + ": reading the calendars failed: " + TakeShownMessages());
        }
        for (const int id : ids) {
            m_renamed.erase(id);
            m_deleted.erase(id);
        }
    });
}

}  // namespace workcal::python

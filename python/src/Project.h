// A project as Python holds it: a project database opened as the command line opens it, its
// calendars loaded into one set, the edits made since, and the lock that lets queries run side by
// side while an edit or a save has the project alone.
//
// Lock: queries (the scheduling queries of calendars and crews, which the set allows on several
// threads at once) hold it shared; everything else (edits, saves, reloads, reading a calendar's
// shifts, whose lookups restructure the set's maps) holds it exclusively. The binding releases
// the GIL before it waits for the lock, so that a thread holding the lock can always finish.
#pragma once

#include <memory>
#include <set>
#include <shared_mutex>
#include <string>
#include <vector>

#include "persistence/FacilityCalendar.h"
#include "platform/dao/DaoDatabase.h"

namespace workcal::python {

class Project {
public:
    // Opens the database `db` (an SQLite file path or a postgresql:// URI) as the command line
    // does and loads every calendar; a DatabaseError when it is no project database or its
    // calendars cannot be loaded.
    explicit Project(std::string db);
    Project(const Project&) = delete;
    Project& operator=(const Project&) = delete;
    ~Project();

    const std::string& Name() const { return m_db; }
    std::shared_mutex& Lock() { return m_lock; }

    // The set and its database; an Error once the project is closed.
    CFacilityCalendar& Set();
    CDaoDatabase& Database();
    bool IsClosed() const { return m_database == nullptr; }
    // Closes the connection; the Calendar objects handed out then refuse every call.
    void Close();

    // The id of the live calendar `id`, or an Error naming it when it is none.
    void RequireCalendar(int id);
    // "calendar 7 "Night"".
    std::string CalendarName(int id);

    // --- Edits (in memory until Save) ---
    int New(const std::string& name, int copyOf, const std::string* zoneName);
    void Rename(int id, const std::string& name);
    void Delete(int id);
    void SetZone(int id, const std::string& zoneName);

    // Stores every edit since the last save, all or nothing (the command line's save): new,
    // changed, renamed and deleted calendars in one transaction. A ConflictError names the
    // calendars someone else changed too; nothing is stored then. `overwrite`: calendars to
    // write over what others stored. `dropUnreadable`: the save may remove stored rows that the
    // load could not read (else it refuses, listing them).
    void Save(const std::vector<int>& overwrite, bool dropUnreadable);
    // Reads these calendars again as stored, dropping their edits (all when `ids` is empty:
    // the whole set is loaded again, calendars others added among them).
    void Reload(const std::vector<int>& ids);

private:
    std::string m_db;                          // as given
    std::unique_ptr<CDaoDatabase> m_database;  // before the set, which is bound to it
    std::unique_ptr<CFacilityCalendar> m_set;
    std::shared_mutex m_lock;
    std::set<int> m_renamed;  // calendars whose stored name the next save rewrites
    std::set<int> m_deleted;  // calendars whose stored rows the next save removes
};

}  // namespace workcal::python

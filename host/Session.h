// What every command shares: failures with their exit codes, the library's messages collected
// instead of shown, and the opening of a command: a project database opened, its calendars
// loaded, a calendar named.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "persistence/FacilityCalendar.h"
#include "platform/MessageBox.h"
#include "platform/dao/DaoDatabase.h"

namespace workcal {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

// A failure the command reports in one sentence on standard error.
struct CliError {
    int code;
    std::string message;
};
[[noreturn]] void Fail(const std::string& message);
[[noreturn]] void UsageError(const std::string& message);

// Collects the texts of the library's message boxes while it lives.
class MessageCollector {
public:
    MessageCollector();
    MessageCollector(const MessageCollector&) = delete;
    MessageCollector& operator=(const MessageCollector&) = delete;
    const std::vector<std::string>& Texts() const { return m_texts; }
    // The texts but `except`, joined into one sentence.
    std::string Joined(const std::string& except = "") const;
    void Clear() { m_texts.clear(); }

private:
    std::vector<std::string> m_texts;
    ScopedMessageBoxHandler m_handler;  // last: installed after, removed before the list
};

// Notes that this run of the program has stored a change in the database, so that a
// confirmation that cannot be written afterwards (standard output on a full disk) is told as
// what it is: the change was saved. Noted by every save of a LoadedProject's set, by
// WriteStoredRows and by init.
void NoteChangeStored();
bool ChangeStored();

// The database as it may be shown: a file path, or a URI without its password (escaped and
// cut as every echoed argument is).
std::string ShownName(const std::string& db);

// Refuses (as bad usage) a DB argument that is neither a file path nor a postgresql:// or
// postgres:// URI: "", ":memory:", "file:..." and other URIs, key=value connection strings.
void CheckDatabaseArgument(const std::string& db);

// Refuses (as a failure, "file is not a database") a file at `db` that holds something and does
// not begin as every SQLite database does: only a missing or empty file may become a new
// database. (SQLite itself takes a one-byte file for an empty database, which init would fill.)
void RefuseForeignFile(const std::string& db);

// Opens an existing database; a missing file is an error and is not created, and a file that is
// no SQLite database is refused.
std::unique_ptr<CDaoDatabase> OpenExisting(const std::string& db);

// Opens an existing database that has the three calendar tables; fails, naming the tables it
// lacks, when it is no project database.
std::unique_ptr<CDaoDatabase> OpenProjectDatabase(const std::string& db);

// Runs `load` (a load of the calendars: CCalendar::LoadCalendars, or a loadCalendars override
// calling its base) and tells why it failed, in one sentence: the database error it threw, or
// the texts of the messages it showed. Empty when it worked. "No Calendar." (an empty calendar
// table) is no failure.
std::string LoadFailure(const std::function<void()>& load);

// The id of the calendar `spec` names: an id of an existing calendar, or else a unique name.
int ResolveCalendar(CCalendar& set, const std::string& spec, const std::string& db);

// What every command but init and edit begins with: the project database DB opened
// (OpenProjectDatabase) and every calendar loaded; a load that failed ends the command
// ("DB: loading the calendars failed: ...").
class LoadedProject {
public:
    explicit LoadedProject(const std::string& db);
    LoadedProject(const LoadedProject&) = delete;
    LoadedProject& operator=(const LoadedProject&) = delete;

    CDaoDatabase& Database() { return *m_database; }
    // The calendars; a save of them that returns has stored a change (NoteChangeStored).
    CFacilityCalendar& Set() { return m_set; }
    // The id of the calendar `spec` names (ResolveCalendar).
    int Calendar(const std::string& spec) { return ResolveCalendar(m_set, spec, m_db); }

private:
    class NotingSet : public CFacilityCalendar {
    public:
        using CFacilityCalendar::CFacilityCalendar;
        void saveCalendars() override;
    };

    std::string m_db;                          // the DB argument as given
    std::unique_ptr<CDaoDatabase> m_database;  // before the set, which is bound to it
    NotingSet m_set;
};

}  // namespace workcal

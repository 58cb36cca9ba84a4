// What every command shares: failures with their exit codes, the library's messages collected
// instead of shown, and opening and loading a project database.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "persistence/FacilityCalendar.h"
#include "platform/MessageBox.h"
#include "platform/dao/DaoDatabase.h"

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

// The database as it may be shown: a file path, or a URI without its password (escaped and
// cut as every echoed argument is).
std::string ShownName(const std::string& db);

// Refuses (as bad usage) a DB argument that is neither a file path nor a postgresql:// or
// postgres:// URI: "", ":memory:", "file:..." and other URIs, key=value connection strings.
void CheckDatabaseArgument(const std::string& db);

// Opens an existing database; a missing file is an error and is not created.
std::unique_ptr<CDaoDatabase> OpenExisting(const std::string& db);

// Opens the database and loads every calendar into `set`. Fails when the calendar tables are
// missing, or when the library reported a database error while loading. "No Calendar." (an
// empty calendar table) is no error.
void LoadCalendars(CDaoDatabase& database, CFacilityCalendar& set, const std::string& db);

// The id of the calendar `spec` names: an id of an existing calendar, or else a unique name.
int ResolveCalendar(CCalendar& set, const std::string& spec, const std::string& db);

/*
 * Carries a command from its DB argument to a loaded set of calendars and turns whatever goes
 * wrong on the way into a thrown CliError. LoadedProject drives the path: the argument is checked,
 * the file is examined, the database is opened, its tables are compared with the expected ones,
 * and the calendars are loaded. Each step relies on the one before it, and the first that fails
 * ends the chain with its own sentence. Library errors arrive either as CDaoException or as
 * message boxes, and LoadFailure brings both into one string. A flag shared by the whole process
 * records that a change was stored.
 */
#include "host/Session.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "host/Options.h"
#include "host/TextOutput.h"
#include "persistence/CalendarTables.h"
#include "platform/File.h"

namespace workcal {

// Leaves by exception, so the destructors of an open project and of a message collector still run
// on the way out.
void Fail(const std::string& message) {
    throw CliError{kExitFailure, message};
}

void UsageError(const std::string& message) {
    throw CliError{kExitUsage, message};
}

// The handler keeps a pointer to this object, which is why the class cannot be copied. Each
// message is stored as UTF-8 and answered at once, so the library does not wait for a person.
MessageCollector::MessageCollector()
    : m_handler([this](const CString& text, UINT type) {
          m_texts.push_back(Utf8FromCString(text));
          return UnattendedAnswer(type);
      }) {}

// Compares `except` with the whole text before trimming. With "No Calendar." excepted, the texts
// "No Calendar.", "A\n" and "B" become "A; B".
std::string MessageCollector::Joined(const std::string& except) const {
    std::string joined;
    for (const std::string& text : m_texts) {
        if (text == except) {
            continue;
        }
        std::string t = text;
        while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) {
            t.pop_back();
        }
        joined += (joined.empty() ? "" : "; ") + t;
    }
    return joined;
}

namespace {

// Set but not cleared here, so one stored change counts for the rest of the run.
bool g_changeStored = false;  // this run has stored a change

}  // namespace

void NoteChangeStored() {
    g_changeStored = true;
}

bool ChangeStored() {
    return g_changeStored;
}

std::string ShownName(const std::string& db) {
    return Echoed(db);
}

void CheckDatabaseArgument(const std::string& db) {
    const std::string problem = DatabaseNameProblem(db);
    if (!problem.empty()) {
        UsageError("DB: " + problem);
    }
}

void RefuseForeignFile(const std::string& db) {
    // The length is given because the header's 16th byte is a zero, at which a plain C string
    // would end.
    static const std::string kSqliteHeader("SQLite format 3\0", 16);
    std::string start;
    // Only content that was read and differs is refused here; a path that cannot be read is left
    // for the open to report.
    if (!IsDirectory(db) && ReadFileStart(db, kSqliteHeader.size(), &start) && !start.empty() &&
        start != kSqliteHeader) {
        Fail(ShownName(db) + ": cannot open the database: file is not a database");
    }
}

std::unique_ptr<CDaoDatabase> OpenExisting(const std::string& db) {
    CheckDatabaseArgument(db);
    if (!IsPostgresUri(db)) {
        // Tested here because RefuseForeignFile lets a missing file pass.
        if (!PathExists(db)) {
            Fail(ShownName(db) + ": no such database file (workcal init creates one)");
        }
        if (IsDirectory(db)) {
            Fail(ShownName(db) + ": is a folder, not a database file");
        }
        RefuseForeignFile(db);
    }
    auto database = std::make_unique<CDaoDatabase>();
    try {
        database->Open(CStringFromUtf8(db));
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": cannot open the database: " + Text(TakeDaoExceptionText(e)));
    }
    return database;
}

std::unique_ptr<CDaoDatabase> OpenProjectDatabase(const std::string& db) {
    auto database = OpenExisting(db);
    std::vector<CString> existing;
    try {
        existing = ExistingCalendarTables(*database);
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": cannot read the database: " + Text(TakeDaoExceptionText(e)));
    }
    // Comparing the counts is enough to detect a gap; the loop then collects the names for the
    // message, where a comma in the list means more than one and selects "tables".
    if (existing.size() != CalendarTableNames().size()) {
        std::string missing;
        for (const CString& table : CalendarTableNames()) {
            if (std::find(existing.begin(), existing.end(), table) == existing.end()) {
                missing += (missing.empty() ? "" : ", ") + Utf8FromCString(table);
            }
        }
        Fail(ShownName(db) + ": not a workcal project database: it lacks the table" +
             (missing.find(',') != std::string::npos ? "s " : " ") + missing);
    }
    return database;
}

std::string LoadFailure(const std::function<void()>& load) {
    // Has to be in place before load() so that its message boxes are caught. If load() throws, the
    // exception's text alone is returned.
    MessageCollector messages;
    try {
        load();
    } catch (CDaoException* e) {
        // A row that cannot be read: a moving recordset's error reaches the caller.
        return Text(TakeDaoExceptionText(e));
    }
    return messages.Joined("No Calendar.");
}

// A failed load throws from the constructor, so no command gets hold of a partly loaded set.
LoadedProject::LoadedProject(const std::string& db)
    : m_db(db), m_database(OpenProjectDatabase(db)), m_set(m_database.get()) {
    const std::string failure = LoadFailure([this] { m_set.LoadCalendars(); });
    if (!failure.empty()) {
        Fail(ShownName(m_db) + ": loading the calendars failed: " + failure);
    }
}

int ResolveCalendar(CCalendar& set, const std::string& spec, const std::string& db) {
    Array<int> ids;
    Array<CString> names;
    set.GetCalendarIds(ids, names);
    // A number that names an existing calendar is its id.
    if (const auto number = StrictInteger(spec)) {
        for (int i = 0; i < ids.GetCount(); ++i) {
            // Compared as long long: 4294967297 is not cut down to match id 1.
            if (ids[i] == *number) {
                return ids[i];
            }
        }
    }
    int found = 0;
    int id = -1;
    for (int i = 0; i < ids.GetCount(); ++i) {
        // An exact match, letter case and blanks included. Counting goes on after the first hit so
        // that a shared name is refused, not settled by order.
        if (Utf8FromCString(names[i]) == spec) {
            ++found;
            id = ids[i];
        }
    }
    if (found == 0) {
        Fail(ShownName(db) + ": no calendar has the id or name \"" + Echoed(spec) + "\"");
    }
    if (found > 1) {
        Fail(ShownName(db) + ": " + std::to_string(found) + " calendars are named \"" +
             Echoed(spec) + "\"; give the id instead (workcal list shows them)");
    }
    return id;
}

void LoadedProject::NotingSet::saveCalendars() {
    // If this throws, the note below is skipped.
    CFacilityCalendar::saveCalendars();
    // A save that failed ends the command with an error (the caller's transaction is rolled
    // back), so what is noted here matters only once the command has succeeded.
    NoteChangeStored();
}

}  // namespace workcal

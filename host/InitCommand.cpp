// workcal init: create the calendar tables in a new or empty database.
#include "host/Commands.h"

#include <algorithm>
#include <iostream>

#include "host/Options.h"
#include "host/SampleCalendars.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "persistence/CalendarRevisions.h"
#include "persistence/CalendarTables.h"
#include "persistence/CalendarTimeZoneRows.h"
#include "platform/File.h"

namespace workcal {

namespace {

// What AddZoneTableAndNotices made.
struct AddedTables {
    // Each flag is true only if the call itself created the part, not if it was there already, so
    // the messages name just what is new.
    bool zoneTable = false;
    bool notices = false;
};

// Makes the zone table and the change notices where they are missing, all or nothing; the
// notices' triggers are made after the zone table, so that they cover it too.
AddedTables AddZoneTableAndNotices(CDaoDatabase& database) {
    AddedTables added;
    // Opened for writing from the start, so that checking for the parts and making them happen in
    // one transaction.
    database.BeginTrans(DaoTransaction::write);
    try {
        added.zoneTable = CreateCalendarTimeZoneTable(database);
        added.notices = AddChangeNotices(database);
        database.CommitTrans();
    } catch (...) {
        // Undoes a zone table made just before the notices failed. The bare throw passes the same
        // exception on, so the caller's handler for CDaoException still gets it.
        database.Rollback();
        throw;
    }
    return added;
}

// Sorts the database into one of three states by the calendar tables it has: all, some or none.
// All means at most adding the zone table and the notices, some needs --add-missing, and none gets
// the full set. Samples are possible only in the last state.
int Run(const Arguments& args) {
    Options options(args, {}, {"sample", "add-missing"});
    options.ExpectPositional({"DB"});
    const std::string db = options.Positional()[0];
    CheckDatabaseArgument(db);
    // Only a missing or empty file becomes a new database.
    if (!IsPostgresUri(db)) {
        RefuseForeignFile(db);
    }
    CDaoDatabase database;
    // Has to be determined before Create, after which the path exists in any case. It also decides
    // whether a failure may delete the file.
    const bool created = !IsPostgresUri(db) && !PathExists(db);
    try {
        if (created) {
            database.Create(CStringFromUtf8(db));
        } else {
            database.Open(CStringFromUtf8(db));
        }
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": cannot " + (created ? "create" : "open") +
             " the database: " + Text(TakeDaoExceptionText(e)));
    }
    // Whatever fails from here on, a file made by this command does not stay half made.
    struct Cleanup {
        // The struct is declared after the database, so it is destroyed first and this reference
        // is still valid in the destructor.
        CDaoDatabase& database;
        std::string path;
        // Starts as created, so a file that existed before is never removed. Each path that has
        // made something sets it to false once its last step that can fail is done.
        bool armed;
        ~Cleanup() {
            if (armed) {
                // Closed before the file is removed, because some platforms refuse to delete a
                // file that is still open.
                database.Close();
                RemoveFile(path);
            }
        }
    } cleanup{database, db, created};

    std::string what = "the calendar tables";
    try {
        const std::vector<CString> existing = ExistingCalendarTables(database);
        std::string has;
        std::string lacks;
        for (const CString& table : CalendarTableNames()) {
            const bool there = std::find(existing.begin(), existing.end(), table) != existing.end();
            // The reference picks the list to extend, so every table name lands in exactly one of
            // the two, separated by commas. An empty lacks means a complete project.
            std::string& list = there ? has : lacks;
            list += (list.empty() ? "" : ", ") + Text(table);
        }
        const bool zoneTable = CalendarTimeZoneTableExists(database);
        if (lacks.empty()) {
            if (options.Flag("sample")) {
                Fail(ShownName(db) +
                     ": is a workcal project database already; --sample adds the sample "
                     "calendars to a new one only; nothing was changed");
            }
            // The zone table and the change notices are additions of their own: an older
            // project gets them with --add-missing.
            const bool notices = ChangeNoticesExist(database);
            // Without the flag, or with nothing missing, control falls through to the message that
            // nothing was changed.
            if (options.Flag("add-missing") && (!zoneTable || !notices)) {
                const AddedTables added = AddZoneTableAndNotices(database);
                cleanup.armed = false;
                NoteChangeStored();
                std::cout << "Created "
                          << (added.zoneTable ? "the missing table " + Text(kCalendarTimeZoneTable)
                                              : std::string())
                          << (added.zoneTable && added.notices ? " and " : "")
                          << (added.notices
                                  ? "the change notices (table CalendarRevision and its triggers)"
                                  : "")
                          << " in " << ShownName(db) << "\n";
                return 0;
            }
            // Cleanup needs no disarming on this way out: a file that this command has just
            // created holds no tables and cannot get here.
            std::cout << ShownName(db) << " is a workcal project database already; nothing was "
                      << "changed";
            if (!zoneTable && !notices) {
                std::cout << " (it has no table CalendarTimeZone for the calendars' time zones "
                             "and no change notices: workcal init --add-missing adds them)";
            } else if (!zoneTable) {
                std::cout << " (it has no table CalendarTimeZone for the calendars' time zones: "
                             "workcal init --add-missing adds it)";
            } else if (!notices) {
                std::cout << " (without change notices: workcal init --add-missing adds them)";
            }
            std::cout << "\n";
            return 0;
        }
        // Some tables but not all. Without --add-missing this is refused, since the tables may
        // belong to a damaged project or to something else that the user should look at first.
        if (!existing.empty()) {
            if (!options.Flag("add-missing")) {
                Fail(ShownName(db) + ": has " + has + " but not " + lacks +
                     "; nothing was changed (workcal init --add-missing adds what is missing)");
            }
            if (options.Flag("sample")) {
                Fail(ShownName(db) + ": has " + has +
                     " already; --sample adds the sample calendars to a new database only; "
                     "nothing was changed");
            }
            CreateMissingCalendarTables(database);
            const AddedTables added = AddZoneTableAndNotices(database);
            // The zone table is not among the names checked above, so it joins the list only when
            // it was really made.
            if (added.zoneTable) {
                lacks += ", " + Text(kCalendarTimeZoneTable);
            }
            // A comma in the list means more than one name and so the plural: "the missing tables
            // A, B" against "the missing table A".
            what = "the missing table" +
                   std::string(lacks.find(',') != std::string::npos ? "s " : " ") + lacks;
            if (added.notices) {
                what += " and the change notices";
            }
        } else {
            CreateCalendarTables(database);
            AddZoneTableAndNotices(database);
        }
    } catch (CDaoException* e) {
        Fail(ShownName(db) +
             ": cannot create the calendar tables: " + Text(TakeDaoExceptionText(e)));
    }
    // Only a database that had none of the calendar tables gets here with --sample; the other two
    // states have refused it by now.
    if (options.Flag("sample")) {
        CFacilityCalendar set(&database);
        AddSampleCalendars(set);
        // Has to exist before the save, which can report trouble through messages as well as by an
        // exception. Either one counts as failure, and a file made by this command is then
        // removed.
        MessageCollector messages;
        try {
            set.SaveCalendars();
        } catch (CDaoException* e) {
            Fail(ShownName(db) +
                 ": saving the sample calendars failed: " + Text(TakeDaoExceptionText(e)));
        }
        if (!messages.Texts().empty()) {
            Fail(ShownName(db) + ": saving the sample calendars failed: " + messages.Joined());
        }
        what += " and the sample calendars Standard, Two shifts and Night";
    }
    // The last step that can fail is behind, so the new file may stay. Disarming any earlier would
    // leave a half-made database after a failed sample save.
    cleanup.armed = false;
    NoteChangeStored();
    std::cout << "Created " << what << " in " << ShownName(db) << "\n";
    return 0;
}

}  // namespace

// The sample calendars and tables named here are plain text and have to be kept in step with
// AddSampleCalendars and CalendarTableNames.
const Command kInitCommand = {
    "init", "DB [--sample] [--add-missing]",
    "create the calendar tables in a new or empty database",
    "Creates CalendarSummary, CalendarWorkingTimeSummary and CalendarExceptionSummary (with\n"
    "their indexes) in DB, a SQLite file (created when missing) or a postgresql:// URI,\n"
    "CalendarTimeZone, which keeps the calendars' time zones (see workcal zone), and the\n"
    "change notices: the table CalendarRevision and the triggers that keep it (workcal watch\n"
    "and the editor follow what others commit through them).\n"
    "A database that has all three is a project database already: it is left alone, and that\n"
    "is no error. One that has some of them is left alone too, unless --add-missing is given.\n\n"
    "  --sample        also add the calendars Standard, Two shifts and Night (to a new one)\n"
    "  --add-missing   create the tables that a database with some of them lacks, and\n"
    "                  CalendarTimeZone and the change notices where they are missing\n",
    Run};

}  // namespace workcal

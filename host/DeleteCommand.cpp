// workcal delete: remove a calendar and its rows.
#include <iostream>

#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "persistence/StoredCalendarRows.h"
#include "service/CalendarIds.h"

namespace workcal {

namespace {

int Run(const Arguments& args) {
    Options options(args, {}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    // The editor's rule: the last calendar (and one in use) is never deleted.
    const CalendarDeleteRefusal refusal = DeleteRefusal(set, id);
    if (refusal != CalendarDeleteRefusal::None) {
        Fail(Utf8FromCString(DeleteRefusalText(refusal)));
    }
    const std::string deleted = CalendarText(set, id);
    set.DeleteCalendar(id);

    // The set's save keeps a deleted calendar's rows, as the editor's OK must: they are removed
    // on their own.
    const int removed = WriteStoredRows(project.Database(), db, "deleted", [&] {
        return DeleteStoredCalendar(project.Database(), id);
    });
    std::cout << "Deleted " << deleted << " (" << removed << " row" << (removed == 1 ? "" : "s")
              << ")\n";
    return 0;
}

}  // namespace

const Command kDeleteCommand = {
    "delete", "DB CALENDAR", "remove a calendar and all its rows",
    "Removes the calendar's rows from all three tables. The last calendar of a database is\n"
    "never deleted, by the same rule the Calendar Editor applies.\n",
    Run};

}  // namespace workcal

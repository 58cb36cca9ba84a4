// workcal rename: give a calendar a new name.
#include <iostream>

#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "persistence/StoredCalendarRows.h"

namespace workcal {

namespace {

int Run(const Arguments& args) {
    Options options(args, {}, {});
    options.ExpectPositional({"DB", "CALENDAR", "NAME"});
    const std::string db = options.Positional()[0];
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    const CString name = CheckCalendarName(set, options.Positional()[2], id);
    const std::string before = CalendarText(set, id);
    set.Calendar(id).SetName(name);

    // The set's save never rewrites a stored name: the name row is rewritten on its own.
    WriteStoredRows(project.Database(), db, "saved",
                    [&] { return RenameStoredCalendar(project.Database(), id, name); });
    std::cout << "Renamed " << before << " to \"" << TerminalText(Text(name)) << "\"\n";
    return 0;
}

}  // namespace

const Command kRenameCommand = {
    "rename", "DB CALENDAR NAME", "give a calendar a new name",
    "NAME must not be empty and no other calendar may have it (letter case and blanks count),\n"
    "as in the New Calendar dialog; it is checked as workcal new checks a name.\n",
    Run};

}  // namespace workcal

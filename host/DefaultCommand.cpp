// workcal default: give dates back to the weekly pattern.
#include <iostream>

#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"
#include "service/CalendarEdits.h"

namespace workcal {

namespace {

// Reads the period before the database is loaded, so a mistake in the dates is reported without
// opening it. The exceptions are removed from the loaded set first, and the stored rows change
// only with the save.
int Run(const Arguments& args) {
    Options options(args, {"from", "to"}, {kDropUnreadableOption});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    COleDateTime from;
    COleDateTime to;
    DatePeriod(options, from, to);
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    const int removed = RemoveCalendarExceptions(set, id, from, to);
    // Returns before the save, so the database is not written, and still exits with 0: dates
    // without exceptions already follow the pattern.
    if (removed == 0) {
        std::cout << "No date of " << CalendarText(set, id) << " from " << IsoDate(from) << " to "
                  << IsoDate(to) << " has an exception; nothing was changed\n";
        return 0;
    }
    // Reached only when something was removed, and set before the save is called.
    set.Calendar(id).SetModified(true);
    const auto dropped = SaveAtomically(project.Database(), set, db, UnreadableRowsOption(options));
    std::cout << "Gave " << removed << (removed == 1 ? " date" : " dates") << " of "
              << CalendarText(set, id) << " back to the weekly pattern\n";
    PrintRemovedRows(set, dropped);
    return 0;
}

}  // namespace

// The options in the synopsis must match those Run accepts. The summary has no full stop because
// PrintCommandHelp adds one.
const Command kDefaultCommand = {
    "default", "DB CALENDAR --from DATE --to DATE [--drop-unreadable]",
    "give dates back to the weekly pattern",
    "Removes the exceptions of every date from --from to --to (2026-12-24; both included), as\n"
    "the editor's Default button does: the dates follow their weekday's shifts again.\n\n"
    "  --drop-unreadable   let the save remove stored rows that could not be read (workcal show\n"
    "                      lists them); without it, a save that would remove any saves nothing\n",
    Run};

}  // namespace workcal

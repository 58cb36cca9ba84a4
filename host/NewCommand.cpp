// workcal new: add a calendar, blank or as a copy of another.
#include <iostream>

#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/TimeZone.h"
#include "service/CalendarIds.h"

namespace workcal {

namespace {

int Run(const Arguments& args) {
    Options options(args, {"copy-of", "zone"}, {"floating", kDropUnreadableOption});
    options.ExpectPositional({"DB", "NAME"});
    const std::string db = options.Positional()[0];
    const auto zoneOption = options.Value("zone");
    // Three cases remain after this check: a zone to set, --floating to clear one, or neither,
    // which leaves the calendar's zone as the steps below made it.
    if (zoneOption && options.Flag("floating")) {
        UsageError("give --zone or --floating, not both");
    }
    // Stays null unless --zone is given; that null is what SetCalendarTimeZone gets for
    // --floating.
    std::shared_ptr<const zone::TimeZone> found;
    if (zoneOption) {
        std::string reason;
        // Looked up before the database is opened, so an unknown zone is a usage error and no
        // project is loaded for it.
        found = zone::TimeZone::Locate(*zoneOption, &reason);
        if (!found) {
            UsageError("--zone: " + reason);
        }
    }
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const auto copyOf = options.Value("copy-of");
    // Resolved while the set still lacks the new calendar, so CALENDAR can only name one that was
    // loaded, and a wrong name fails before anything is added. Without --copy-of, -1 marks that
    // there is nothing to copy.
    const int source = copyOf ? project.Calendar(*copyOf) : -1;
    const CString name = CheckCalendarName(set, options.Positional()[1]);

    // The id is drawn as the New Calendar dialog draws it, never one in use.
    int id = -1;
    {
        // Must exist before NewCalendarId runs: a message box raised during the call lands here,
        // and its text becomes the failure's.
        MessageCollector messages;
        id = NewCalendarId(set);
        if (id == -1) {
            Fail(messages.Joined());
        }
    }
    set.AddNewCalendar(id, name, false);
    set.Calendar(id).SetModified(true);  // as the dialog marks it, so that a save writes it
    if (source != -1) {
        set.CopyCalendar(id, source);  // its zone too
    }
    // Comes after the copy, which brings its source's zone along: copying a Europe/Berlin calendar
    // with --floating ends without a zone, with --zone ends in ZONE, and with neither stays in
    // Europe/Berlin.
    if (zoneOption || options.Flag("floating")) {
        set.SetCalendarTimeZone(id, found);
    }
    // The report follows the save, so a save that throws prints no "Created" line.
    const auto removed = SaveAtomically(project.Database(), set, db, UnreadableRowsOption(options));
    const std::string zoneName = set.GetCalendarTimeZoneName(id);
    std::cout << "Created " << CalendarText(set, id)
              << (source != -1 ? " as a copy of " + CalendarText(set, source) : std::string())
              << (zoneName.empty() ? std::string() : " in " + zoneName) << "\n";
    PrintRemovedRows(set, removed);
    return 0;
}

}  // namespace

const Command kNewCommand = {
    "new", "DB NAME [--copy-of CALENDAR] [--zone ZONE | --floating] [--drop-unreadable]",
    "add a calendar, blank or as a copy of another",
    "The new calendar's id is drawn as the New Calendar dialog draws it: never 0, -1 or 1 to\n"
    "100000, and never an id in use. NAME must not be empty and no calendar may have it yet\n"
    "(letter case and blanks count), as in the dialog. It has at most 255 characters and\n"
    "holds nothing a person cannot see truly: no control characters, no bidirectional\n"
    "controls (U+202A-202E, U+2066-2069), none of U+200B, U+2060 and U+FEFF.\n\n"
    "  --copy-of CALENDAR   start with CALENDAR's weekly pattern, exceptions and time zone\n"
    "  --zone ZONE          give it the time zone ZONE (Europe/Berlin; see workcal zone)\n"
    "  --floating           give it no time zone, also when the calendar copied has one\n"
    "  --drop-unreadable    let the save remove stored rows that could not be read (workcal\n"
    "                       show lists them); without it, a save that would remove any saves\n"
    "                       nothing\n",
    Run};

}  // namespace workcal

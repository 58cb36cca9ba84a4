// workcal zone: show, set or remove the time zone of a calendar.
#include <cstdio>

#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "service/Calendar.h"

namespace workcal {

namespace {

// The number of arguments and --floating choose the action: two arguments alone show the zone, a
// third sets it, and --floating with two removes it. Showing the zone, or asking for the one
// already there, returns before the save.
int Run(const Arguments& args) {
    Options options(args, {}, {"floating", kDropUnreadableOption});
    const bool floating = options.Flag("floating");
    const size_t count = options.Positional().size();
    if (floating && count == 3) {
        UsageError("give ZONE or --floating, not both");
    }
    // Two arguments are left out of both count checks because ZONE may be missing, while the list
    // of names given to ExpectPositional includes it. The code below relies on count being 2 or 3.
    if (count < 2) {
        options.ExpectPositional({"DB", "CALENDAR", "ZONE"});
    }
    if (count > 3) {
        options.ExpectPositional({"DB", "CALENDAR", "ZONE"});
    }
    const std::string db = options.Positional()[0];
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    if (count == 2 && !floating) {
        const std::string zone = set.GetCalendarTimeZoneName(id);
        std::printf("%s\n", zone.empty() ? "floating (no time zone)" : zone.c_str());
        return 0;
    }
    // Without --floating, count is 3 by now, since the case of two arguments returned above, so
    // index 2 exists. An empty name stands for no zone from here on.
    const std::string zone = floating ? std::string() : options.Positional()[2];
    std::string calendar = CalendarText(set, id);
    // The names are compared as exact text, so another spelling of the same zone counts as a
    // change. Returning here skips the save, so --drop-unreadable removes nothing in this case.
    if (set.GetCalendarTimeZoneName(id) == zone) {
        // The other messages have the calendar in mid-sentence, so only this path changes the
        // letter, and it returns right after.
        calendar[0] = 'C';  // it begins the sentence
        // The string joined from "is in " and the zone is a temporary; it lives until the whole
        // printf call ends, so its c_str() stays valid for the call.
        std::printf("%s %s already; nothing was changed\n", calendar.c_str(),
                    zone.empty() ? "has no time zone" : ("is in " + zone).c_str());
        return 0;
    }
    std::string reason;
    // A refused zone is reported with the reason the set gives, before the calendar is marked as
    // modified and before the save.
    if (!set.SetCalendarTimeZone(id, zone, &reason)) {
        UsageError(reason);
    }
    set.Calendar(id).SetModified(true);
    const auto removed = SaveAtomically(project.Database(), set, db, UnreadableRowsOption(options));
    if (zone.empty()) {
        std::printf("Removed the time zone of %s: its times are wall-clock times of no zone\n",
                    calendar.c_str());
    } else {
        std::printf("Gave %s the time zone %s\n", calendar.c_str(), zone.c_str());
    }
    PrintRemovedRows(set, removed);
    return 0;
}

}  // namespace

const Command kZoneCommand = {
    "zone", "DB CALENDAR [ZONE | --floating] [--drop-unreadable]",
    "show, set or remove the time zone of a calendar",
    "ZONE is a time zone of the system's zone database, named as it names them\n"
    "(Europe/Berlin, America/New_York, UTC). A calendar with a zone works on the wall-clock\n"
    "times of that zone: its shifts are times of each date there, and its moments are instants\n"
    "(times written with their UTC offset). A shift runs from the first instant its start\n"
    "occurs on its date to the last instant its end occurs: an hour the clocks repeat is\n"
    "worked whole, a time in an hour they skip is the moment of the switch.\n"
    "Without ZONE, tells the calendar's zone.\n\n"
    "  --floating          remove the zone: the calendar's times are wall-clock times of no zone\n"
    "  --drop-unreadable   let the save remove stored rows that could not be read (workcal show\n"
    "                      lists them); without it, a save that would remove any saves nothing\n",
    Run};

}  // namespace workcal

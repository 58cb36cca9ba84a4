// workcal export: a calendar's working time in a period as an iCalendar file.
#include <cstdio>
#include <ctime>
#include <iostream>

#include "host/Commands.h"
#include "host/CrewOptions.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "interchange/ICalendarExport.h"
#include "platform/File.h"
#include "platform/IsoTime.h"

namespace {

int Run(const Arguments& args) {
    Options options(args, WithCrewOptions({"from", "to", "output"}), {}, CrewRepeatable());
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const COleDateTime from = MomentOption(options, "from");
    const COleDateTime to = MomentOption(options, "to");
    if (to < from) {
        UsageError("--to " + IsoMoment(to) + " is before --from " + IsoMoment(from));
    }
    const auto output = options.Value("output");
    if (!output) {
        UsageError("-o FILE.ics is required (-o - writes to standard output)");
    }
    if (*output != "-" && !IsPostgresUri(db) && IsSameFile(*output, db)) {
        UsageError("-o " + *output + " is the database itself");
    }
    CrewChoice crew(options);
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    std::string text;
    std::string what;  // the calendar or the crew, for the confirmation
    std::vector<WorkingInterval> intervals;
    if (crew.IsCrew()) {
        // Events named after the crew, with UIDs of its own.
        crew.Resolve(project, options.Positional()[1]);
        const CCrew together = crew.Crew(set);
        text = CrewWorkingTimeAsICalendar(together, crew.Name(set), from, to, std::time(nullptr));
        together.GetWorkingIntervals(from, to, intervals);
        what = "the crew \"" + TerminalText(crew.Name(set)) + "\"";
    } else {
        const int id = project.Calendar(options.Positional()[1]);
        text = WorkingTimeAsICalendar(set, id, from, to, std::time(nullptr));
        set.GetWorkingIntervals(id, from, to, intervals);
        what = "calendar " + std::to_string(id) + " \"" +
               TerminalText(Text(set.Calendar(id).GetName())) + "\"";
    }
    if (*output == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::string reason;
    if (!WriteFile(*output, text, &reason)) {
        Fail(*output + ": cannot write the file: " + reason);
    }
    std::cout << "Wrote " << intervals.size() << " working interval"
              << (intervals.size() == 1 ? "" : "s") << " of " << what << " to " << *output << "\n";
    return 0;
}

}  // namespace

const Command kExportCommand = {
    "export", "DB CALENDAR --from T --to T -o FILE.ics " WORKCAL_CREW_USAGE,
    "write a calendar's working time as an iCalendar file",
    "Each working interval between the two moments (as workcal times lists them) becomes one\n"
    "event, named after the calendar, that a calendar program shows as busy. T is a local time\n"
    "in ISO 8601 (2026-03-02, 2026-03-02T08:00; T24:00 is the end of the day).\n\n"
    "The times in the file are floating local times: workcal calendars have no time zone, so a\n"
    "calendar program shows 08:00 as 08:00 in whatever zone it is set to. Each event's UID is\n"
    "made of the calendar id and the interval's start, so exporting again (or a longer period)\n"
    "gives the same events the same UIDs.\n\n"
    "  -o FILE.ics   the file to write (replaced if it exists); -o - writes to standard output\n" WORKCAL_CREW_HELP
    "\nWith --with, the events are the crew's common working time, named after the crew, and\n"
    "their UIDs are made of the crew's ids in ascending order, K and each interval's start\n"
    "(workcal-crew-3.7-k2-20260302T080000), so that they never meet one calendar's events.\n",
    Run};

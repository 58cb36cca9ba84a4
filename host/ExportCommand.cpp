// workcal export: a calendar's working time in a period as an iCalendar file.
#include <cstdio>
#include <ctime>
#include <iostream>

#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "interchange/ICalendarExport.h"
#include "platform/File.h"
#include "platform/IsoTime.h"

namespace {

int Run(const Arguments& args) {
    Options options(args, {"from", "to", "output"}, {});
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
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);

    const std::string text = WorkingTimeAsICalendar(set, id, from, to, std::time(nullptr));
    std::vector<WorkingInterval> intervals;
    set.GetWorkingIntervals(id, from, to, intervals);
    if (*output == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::string reason;
    if (!WriteFile(*output, text, &reason)) {
        Fail(*output + ": cannot write the file: " + reason);
    }
    std::cout << "Wrote " << intervals.size() << " working interval"
              << (intervals.size() == 1 ? "" : "s") << " of calendar " << id << " \""
              << TerminalText(Text(set.Calendar(id).GetName())) << "\" to " << *output << "\n";
    return 0;
}

}  // namespace

const Command kExportCommand = {
    "export", "DB CALENDAR --from T --to T -o FILE.ics",
    "write a calendar's working time as an iCalendar file",
    "Each working interval between the two moments (as workcal times lists them) becomes one\n"
    "event, named after the calendar, that a calendar program shows as busy. T is a local time\n"
    "in ISO 8601 (2026-03-02, 2026-03-02T08:00; T24:00 is the end of the day).\n\n"
    "The times in the file are floating local times: workcal calendars have no time zone, so a\n"
    "calendar program shows 08:00 as 08:00 in whatever zone it is set to. Each event's UID is\n"
    "made of the calendar id and the interval's start, so exporting again (or a longer period)\n"
    "gives the same events the same UIDs.\n\n"
    "  -o FILE.ics   the file to write (replaced if it exists); -o - writes to standard output\n",
    Run};

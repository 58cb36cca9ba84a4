// workcal export: a calendar's working time in a period as an iCalendar file.
#include <cstdio>
#include <ctime>
#include <iostream>

#include "host/CalendarClock.h"
#include "host/Commands.h"
#include "host/CrewOptions.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "interchange/ICalendarExport.h"
#include "platform/File.h"
#include "platform/IsoTime.h"

namespace workcal {

namespace {

// Settles everything the command line alone can decide before LoadedProject touches the database,
// so a mistyped option costs no load. The rest follows the clock: a zoned calendar is asked in
// instants, one without a zone in wall-clock times, and both branches leave the same two results,
// text and count.
int Run(const Arguments& args) {
    Options options(args, WithCrewOptions({"from", "to", "output"}), {}, CrewRepeatable());
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    // Called only for the check; GivenMomentOption reads the values afterwards. Asking for both
    // first means a missing --to is told before a malformed --from.
    options.Required("from");
    options.Required("to");
    const GivenMoment fromMoment = GivenMomentOption(options, "from");
    const GivenMoment toMoment = GivenMomentOption(options, "to");
    CheckPeriod(fromMoment, toMoment);
    const auto output = options.Value("output");
    if (!output) {
        UsageError("-o FILE.ics is required (-o - writes to standard output)");
    }
    // The output file is replaced, so naming the database file here would destroy the project. A
    // postgresql URI names no local file and - is standard output, so neither is compared.
    if (*output != "-" && !IsPostgresUri(db) && IsSameFile(*output, db)) {
        UsageError("-o " + *output + " is the database itself");
    }
    CrewChoice crew(options);
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const AskedCalendars asked(project, options.Positional()[1], crew);

    // The last argument is where finish and hours pass their --utc flag; export has no such
    // option.
    const CalendarClock clock(set, asked.ClockCalendar(), false);
    std::string text;
    size_t count = 0;
    if (clock.Zoned()) {
        const std::chrono::sys_seconds from = clock.Instant(fromMoment);
        const std::chrono::sys_seconds to = clock.Instant(toMoment);
        // The period is checked again because only now are the UTC offsets applied. From
        // 08:00+00:00 to 08:30+02:00 looks ordered as written, but the second moment is 06:30 in
        // UTC and lies before the first.
        CheckPeriod(fromMoment, from, toMoment, to);
        text = asked.ICalendar(from, to, std::time(nullptr));
        std::vector<InstantInterval> intervals;
        // The intervals are fetched only to be counted for the closing message. They must use the
        // same bounds as the text above, or the number told would not match the file.
        asked.GetWorkingIntervals(from, to, intervals);
        count = intervals.size();
    } else {
        const COleDateTime from = clock.WallClock(fromMoment);
        const COleDateTime to = clock.WallClock(toMoment);
        text = asked.ICalendar(from, to, std::time(nullptr));
        std::vector<WorkingInterval> intervals;
        asked.GetWorkingIntervals(from, to, intervals);
        count = intervals.size();
    }
    // Returns before the summary line, so that standard output carries the iCalendar text and
    // nothing else when it is piped into another program.
    if (*output == "-") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::string reason;
    if (!WriteFile(*output, text, &reason)) {
        Fail(*output + ": cannot write the file: " + reason);
    }
    std::cout << "Wrote " << count << " working interval" << (count == 1 ? "" : "s") << " of "
              << asked.What() << " to " << *output << "\n";
    return 0;
}

}  // namespace

// WORKCAL_CREW_USAGE and WORKCAL_CREW_HELP are joined to their neighbours as adjacent string
// literals, so they have to stay literals and cannot become variables.
const Command kExportCommand = {
    "export", "DB CALENDAR --from T --to T -o FILE.ics " WORKCAL_CREW_USAGE,
    "write a calendar's working time as an iCalendar file",
    "Each working interval between the two moments (as workcal times lists them) becomes one\n"
    "event, named after the calendar, that a calendar program shows as busy. T is a local time\n"
    "in ISO 8601 (2026-03-02, 2026-03-02T08:00; T24:00 is the end of the day).\n\n"
    "For a calendar without a time zone the times in the file are floating local times, so a\n"
    "calendar program shows 08:00 as 08:00 in whatever zone it is set to. For a calendar with\n"
    "one they are times of its zone (TZID, with the zone's rules as a VTIMEZONE); T may then\n"
    "carry its UTC offset. Each event's UID is made of the calendar id and the interval's\n"
    "start, so exporting again (or a longer period) gives the same events the same UIDs.\n\n"
    "  -o FILE.ics   the file to write (replaced if it exists); -o - writes to standard output\n" WORKCAL_CREW_HELP
    "\nWith --with, the events are the crew's common working time, named after the crew, and\n"
    "their UIDs are made of the crew's ids in ascending order, K and each interval's start\n"
    "(workcal-crew-3.7-k2-20260302T080000), so that they never meet one calendar's events.\n",
    Run};

}  // namespace workcal

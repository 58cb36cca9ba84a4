// workcal next: when work can next go on after a moment.
#include <cstdio>

#include "host/CalendarClock.h"
#include "host/Commands.h"
#include "host/CrewOptions.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"

namespace workcal {

namespace {

int Run(const Arguments& args) {
    Options options(args, WithCrewOptions({"at"}), {"utc"}, CrewRepeatable());
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    // Taken from the options before the project is loaded. Whether it is read as an instant or as
    // wall-clock time is settled further down, once the calendar's clock exists.
    const GivenMoment atMoment = GivenMomentOption(options, "at");
    CrewChoice crew(options);
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    // Needs the loaded project and the crew options together; it then tells the clock which
    // calendar to go by, so these steps keep their order.
    const AskedCalendars asked(project, options.Positional()[1], crew);
    const CalendarClock clock(set, asked.ClockCalendar(), options.Flag("utc"));

    // A zoned calendar is searched in instants, which stay unambiguous when clocks change; a
    // floating one has no offset and is searched in plain local time.
    if (clock.Zoned()) {
        const std::chrono::sys_seconds at = clock.Instant(atMoment);
        const std::optional<std::chrono::sys_seconds> next = asked.NextWorkingMoment(at);
        // An empty result means that no working time follows, which is a failure with its own
        // message and not an empty line of output.
        if (!next) {
            Fail(asked.Who() + " has no working time after " + clock.Iso(at));
        }
        std::printf("%s\n", clock.Iso(*next).c_str());
        return 0;
    }
    const COleDateTime at = clock.WallClock(atMoment);
    const COleDateTime next = asked.NextWorkingMoment(at);
    // The local-time search has no optional to return: a status other than valid carries the same
    // "nothing found".
    if (next.GetStatus() != COleDateTime::valid) {
        Fail(asked.Who() + " has no working time after " + IsoMoment(at));
    }
    std::printf("%s\n", IsoMoment(next).c_str());
    return 0;
}

}  // namespace

const Command kNextCommand = {
    "next", "DB CALENDAR --at T [--utc] " WORKCAL_CREW_USAGE,
    "the first moment at or after T at which work goes on",
    "T is a local time in ISO 8601 (2026-03-02T08:00). T itself while work goes on at T,\n"
    "else the start of the next working interval. For a calendar with a time zone, T is a time\n"
    "of its zone or an instant with its UTC offset (2027-03-28T01:30+01:00, ...Z), and the\n"
    "answer carries its offset.\n\n"
    "  --utc   a zoned calendar's answer in UTC (2027-03-28T04:00:00Z)\n" WORKCAL_CREW_HELP,
    Run};

}  // namespace workcal

// workcal next: when work can next go on after a moment.
#include <cstdio>

#include "host/CalendarClock.h"
#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"

namespace {

int Run(const Arguments& args) {
    Options options(args, {"at"}, {"utc"});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const GivenMoment atMoment = GivenMomentOption(options, "at");
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    const CalendarClock clock(set, id, options.Flag("utc"));

    if (clock.Zoned()) {
        const std::chrono::sys_seconds at = clock.Instant(atMoment);
        const std::optional<std::chrono::sys_seconds> next = set.NextWorkingMoment(id, at);
        if (!next) {
            Fail("the calendar has no working time after " + clock.Iso(at));
        }
        std::printf("%s\n", clock.Iso(*next).c_str());
        return 0;
    }
    const COleDateTime at = clock.WallClock(atMoment);
    const COleDateTime next = set.NextWorkingMoment(id, at);
    if (next.GetStatus() != COleDateTime::valid) {
        Fail("the calendar has no working time after " + IsoMoment(at));
    }
    std::printf("%s\n", IsoMoment(next).c_str());
    return 0;
}

}  // namespace

const Command kNextCommand = {
    "next", "DB CALENDAR --at T [--utc]", "the first moment at or after T at which work goes on",
    "T is a local time in ISO 8601 (2026-03-02T08:00). T itself while work goes on at T,\n"
    "else the start of the next working interval. For a calendar with a time zone, T is a time\n"
    "of its zone or an instant with its UTC offset (2027-03-28T01:30+01:00, ...Z), and the\n"
    "answer carries its offset.\n\n"
    "  --utc   a zoned calendar's answer in UTC (2027-03-28T04:00:00Z)\n",
    Run};

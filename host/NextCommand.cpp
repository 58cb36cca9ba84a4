// workcal next: when work can next go on after a moment.
#include <cstdio>

#include "host/Commands.h"
#include "host/CrewOptions.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"

namespace {

int Run(const Arguments& args) {
    Options options(args, WithCrewOptions({"at"}), {}, CrewRepeatable());
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const COleDateTime at = MomentOption(options, "at");
    CrewChoice crew(options);
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    COleDateTime next;
    std::string who = "the calendar";
    if (crew.IsCrew()) {
        crew.Resolve(project, options.Positional()[1]);
        next = crew.Crew(set).NextWorkingMoment(at);
        who = "the crew " + TerminalText(crew.Name(set));
    } else {
        next = set.NextWorkingMoment(project.Calendar(options.Positional()[1]), at);
    }
    if (next.GetStatus() != COleDateTime::valid) {
        Fail(who + " has no working time after " + IsoMoment(at));
    }
    std::printf("%s\n", IsoMoment(next).c_str());
    return 0;
}

}  // namespace

const Command kNextCommand = {
    "next", "DB CALENDAR --at T " WORKCAL_CREW_USAGE,
    "the first moment at or after T at which work goes on",
    "T is a local time in ISO 8601 (2026-03-02T08:00). T itself while work goes on at T,\n"
    "else the start of the next working interval.\n\n" WORKCAL_CREW_HELP,
    Run};

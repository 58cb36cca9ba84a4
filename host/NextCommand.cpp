// workcal next: when work can next go on after a moment.
#include <cstdio>

#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"

namespace {

int Run(const Arguments& args) {
    Options options(args, {"at"}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const COleDateTime at = MomentOption(options, "at");
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);

    const COleDateTime next = set.NextWorkingMoment(id, at);
    if (next.GetStatus() != COleDateTime::valid) {
        Fail("the calendar has no working time after " + IsoMoment(at));
    }
    std::printf("%s\n", IsoMoment(next).c_str());
    return 0;
}

}  // namespace

const Command kNextCommand = {
    "next", "DB CALENDAR --at T", "the first moment at or after T at which work goes on",
    "T is a local time in ISO 8601 (2026-03-02T08:00). T itself while work goes on at T,\n"
    "else the start of the next working interval.\n",
    Run};

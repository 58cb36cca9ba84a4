// workcal finish: when a task of some working time that starts at a moment ends.
#include <cstdio>

#include "host/Commands.h"
#include "host/Duration.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"

namespace {

int Run(const Arguments& args) {
    Options options(args, {"start", "work"}, {"backwards"});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    options.Required("start");  // a missing --start is told before a missing --work
    const std::string workText = options.Required("work");
    const COleDateTime start = MomentOption(options, "start");
    auto work = ParseDuration(workText);
    if (!work) {
        UsageError("--work \"" + Echoed(workText) +
                   "\" is not a duration like 16h, 90m, 2h30m or PT16H");
    }
    const bool backwards = options.Flag("backwards");
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);

    const COleDateTime end = set.AddWorkingTime(id, start, backwards ? -*work : *work);
    if (end.GetStatus() != COleDateTime::valid) {
        Fail(std::string("the calendar has less working time ") +
             (backwards ? "before " : "after ") + IsoMoment(start) + " than " + workText +
             " within the years 100 to 9999");
    }
    std::printf("%s\n", IsoMoment(end).c_str());
    return 0;
}

}  // namespace

const Command kFinishCommand = {
    "finish", "DB CALENDAR --start T --work DURATION [--backwards]",
    "when a task of DURATION working time started at T finishes",
    "T is a local time in ISO 8601 (2026-03-02T08:00); DURATION is working time, like 16h,\n"
    "90m, 2h30m or PT16H. The answer is the moment the work ends, so a task that ends with a\n"
    "shift ends at the shift's end.\n\n"
    "  --backwards   the latest start from which the task finishes by T\n",
    Run};

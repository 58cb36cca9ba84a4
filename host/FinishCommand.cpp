// workcal finish: when a task of some working time that starts at a moment ends.
#include <cmath>
#include <cstdio>

#include "host/CalendarClock.h"
#include "host/Commands.h"
#include "host/CrewOptions.h"
#include "host/Duration.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"

namespace workcal {

namespace {

// Turns the start into a moment on the calendar's clock and lets AskedCalendars walk the work
// forwards or backwards from it. Both directions share one call: --backwards only negates the
// amount. Only the answer goes to standard output, on one line, so that a script can read it.
int Run(const Arguments& args) {
    Options options(args, WithCrewOptions({"start", "work"}), {"backwards", "utc"},
                    CrewRepeatable());
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    options.Required("start");  // a missing --start is told before a missing --work
    // Kept as typed, because both the message for a bad duration and the one for too little
    // working time quote it.
    const std::string workText = options.Required("work");
    const GivenMoment startMoment = GivenMomentOption(options, "start");
    auto work = ParseDuration(workText);
    if (!work) {
        UsageError("--work \"" + Echoed(workText) +
                   "\" is not a duration like 16h, 90m, 2h30m or PT16H");
    }
    const bool backwards = options.Flag("backwards");
    CrewChoice crew(options);
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const AskedCalendars asked(project, options.Positional()[1], crew);
    const CalendarClock clock(set, asked.ClockCalendar(), options.Flag("utc"));

    // Shared by both branches, which format the start differently and so pass it in as text. The
    // callers rely on Fail not returning: the zoned one dereferences the empty result right after
    // this call.
    auto notEnough = [&](const std::string& start) {
        Fail(asked.Who() + " has less working time " + (backwards ? "before " : "after ") + start +
             " than " + workText + " within the years 100 to 9999");
    };
    if (clock.Zoned()) {
        // The work is elapsed working time.
        const std::chrono::sys_seconds start = clock.Instant(startMoment);
        // A COleDateTimeSpan keeps its length as a fraction of days in a double. 16h is two thirds
        // of a day, which has no exact binary form, so the total may come out a hair under 57600;
        // rounding keeps the second that truncation would lose.
        const std::chrono::seconds seconds{std::llround(work->GetTotalSeconds())};
        const std::optional<std::chrono::sys_seconds> end =
            asked.AddWorkingTime(start, backwards ? -seconds : seconds);
        // An empty result means that the working time ran out before the work was used up. The
        // branch without a zone learns the same from an invalid status.
        if (!end) {
            notEnough(clock.Iso(start));
        }
        std::printf("%s\n", clock.Iso(*end).c_str());
        return 0;
    }
    // Without a zone there are no offsets to apply: the work is added to the wall-clock time as a
    // COleDateTimeSpan, without conversion to whole seconds.
    const COleDateTime start = clock.WallClock(startMoment);
    const COleDateTime end = asked.AddWorkingTime(start, backwards ? -*work : *work);
    if (end.GetStatus() != COleDateTime::valid) {
        notEnough(IsoMoment(start));
    }
    std::printf("%s\n", IsoMoment(end).c_str());
    return 0;
}

}  // namespace

// The usage line and the help text are held together by literal concatenation with the crew
// macros. A new option has to be added here as well as in the lists that Run gives to Options.
const Command kFinishCommand = {
    "finish", "DB CALENDAR --start T --work DURATION [--backwards] [--utc] " WORKCAL_CREW_USAGE,
    "when a task of DURATION working time started at T finishes",
    "T is a local time in ISO 8601 (2026-03-02T08:00); DURATION is working time, like 16h,\n"
    "90m, 2h30m or PT16H. The answer is the moment the work ends, so a task that ends with a\n"
    "shift ends at the shift's end. For a calendar with a time zone, T is a time of its zone\n"
    "or an instant with its UTC offset (2027-03-28T01:30+01:00, ...Z), DURATION is elapsed\n"
    "working time, and the answer carries its offset.\n\n"
    "  --backwards   the latest start from which the task finishes by T\n"
    "  --utc         a zoned calendar's answer in UTC (2027-03-28T04:00:00Z)\n" WORKCAL_CREW_HELP,
    Run};

}  // namespace workcal

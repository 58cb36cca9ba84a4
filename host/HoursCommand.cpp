// workcal hours: the working time of a calendar between two moments.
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
#include "platform/DateConstants.h"
#include "platform/IsoTime.h"

namespace workcal {

namespace {

// Both branches fill the same three variables, the two moments as text and the time worked as a
// span, so the printing at the end need not know whether the calendar has a zone.
int Run(const Arguments& args) {
    Options options(args, WithCrewOptions({"from", "to", "format"}), {"utc"}, CrewRepeatable());
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    options.Required("from");
    options.Required("to");
    // Checked before the database is opened, so a wrong format is refused without loading the
    // project.
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "json") {
        UsageError("--format is text or json, not \"" + Echoed(format) + "\"");
    }
    const GivenMoment fromMoment = GivenMomentOption(options, "from");
    const GivenMoment toMoment = GivenMomentOption(options, "to");
    CheckPeriod(fromMoment, toMoment);
    CrewChoice crew(options);
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const AskedCalendars asked(project, options.Positional()[1], crew);
    const CalendarClock clock(set, asked.ClockCalendar(), options.Flag("utc"));

    std::string fromText;
    std::string toText;
    COleDateTimeSpan worked;
    if (clock.Zoned()) {
        // Elapsed time between two instants.
        const std::chrono::sys_seconds from = clock.Instant(fromMoment);
        const std::chrono::sys_seconds to = clock.Instant(toMoment);
        // The first check saw the moments as given; this one sees them as instants, where
        // differing UTC offsets can turn their order around.
        CheckPeriod(fromMoment, from, toMoment, to);
        // The COleDateTimeSpan constructor takes days, so the seconds are divided by those of a
        // day: 40 hours are 144000 seconds, or about 1.667 days. The cast makes this a
        // floating-point division; a whole-number one would drop the part of a day.
        worked = COleDateTimeSpan(static_cast<double>(asked.GetWorkingTime(from, to).count()) /
                                  kSecondsPerDay);
        // The texts come from the resolved moments and not from the arguments, so the JSON shows
        // what the clock made of a date or an offset.
        fromText = clock.Iso(from);
        toText = clock.Iso(to);
    } else {
        const COleDateTime from = clock.WallClock(fromMoment);
        const COleDateTime to = clock.WallClock(toMoment);
        worked = asked.GetWorkingTime(from, to);
        fromText = IsoMoment(from);
        toText = IsoMoment(to);
    }
    if (format == "json") {
        // JsonString supplies the quotes, which is why the format has none around its %s. The
        // rounding undoes the detour through days, so 40 hours print as 144000 and not as 143999.
        // The hours are a string because 40:00 is no JSON number.
        std::printf("{\"from\": %s, \"to\": %s, \"seconds\": %lld, \"hours\": %s}\n",
                    JsonString(fromText).c_str(), JsonString(toText).c_str(),
                    std::llround(worked.GetTotalSeconds()),
                    JsonString(HoursAndMinutes(worked)).c_str());
    } else {
        std::printf("%s\n", HoursAndMinutes(worked).c_str());
    }
    return 0;
}

}  // namespace

// The format names listed here repeat those that Run compares against; a new one needs both places
// and a branch in the printing.
const Command kHoursCommand = {
    "hours", "DB CALENDAR --from T --to T [--format text|json] [--utc] " WORKCAL_CREW_USAGE,
    "the working time of a calendar between two moments",
    "T is a local time in ISO 8601: 2026-03-02, 2026-03-02T08:00 or 2026-03-02T08:00:30;\n"
    "T24:00 is the end of the day. Time that two stored shifts share counts once.\n"
    "For a calendar with a time zone, T is a time of its zone, or an instant with its UTC\n"
    "offset (2027-03-28T01:30+01:00, 2027-03-28T00:30Z); the hours are elapsed time, so a\n"
    "night across the switch to summer time is an hour shorter.\n\n"
    "  --format text   hours and minutes, like 40:00 (default)\n"
    "  --format json   {\"from\": ..., \"to\": ..., \"seconds\": ..., \"hours\": \"40:00\"};\n"
    "                  a zoned calendar's moments with their offset\n"
    "  --utc           a zoned calendar's moments in UTC (2027-03-28T04:00:00Z)\n" WORKCAL_CREW_HELP,
    Run};

}  // namespace workcal

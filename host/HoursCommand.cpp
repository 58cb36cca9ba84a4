// workcal hours: the working time of a calendar between two moments.
#include <cmath>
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
    Options options(args, {"from", "to", "format"}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const std::string fromText = options.Required("from");
    const std::string toText = options.Required("to");
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "json") {
        UsageError("--format is text or json, not \"" + Echoed(format) + "\"");
    }
    const COleDateTime from = MomentOption(options, "from");
    const COleDateTime to = MomentOption(options, "to");
    if (to < from) {
        UsageError("--to " + toText + " is before --from " + fromText);
    }
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);

    const COleDateTimeSpan worked = set.GetWorkingTime(id, from, to);
    if (format == "json") {
        std::printf("{\"from\": %s, \"to\": %s, \"seconds\": %lld, \"hours\": %s}\n",
                    JsonString(IsoMoment(from)).c_str(), JsonString(IsoMoment(to)).c_str(),
                    std::llround(worked.GetTotalSeconds()),
                    JsonString(HoursAndMinutes(worked)).c_str());
    } else {
        std::printf("%s\n", HoursAndMinutes(worked).c_str());
    }
    return 0;
}

}  // namespace

const Command kHoursCommand = {
    "hours", "DB CALENDAR --from T --to T [--format text|json]",
    "the working time of a calendar between two moments",
    "T is a local time in ISO 8601: 2026-03-02, 2026-03-02T08:00 or 2026-03-02T08:00:30;\n"
    "T24:00 is the end of the day. Time that two stored shifts share counts once.\n\n"
    "  --format text   hours and minutes, like 40:00 (default)\n"
    "  --format json   {\"from\": ..., \"to\": ..., \"seconds\": ..., \"hours\": \"40:00\"}\n",
    Run};

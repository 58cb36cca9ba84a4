// workcal list: list the calendars: id and name.
#include "host/Commands.h"

#include <cstdio>

#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"

namespace workcal {

namespace {

// Both formats print the calendars in the order GetCalendarIds gives them.
int Run(const Arguments& args) {
    Options options(args, {"format"}, {});
    // Checked before the database is opened, so a bad format ends as a usage error whatever DB
    // holds.
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "json") {
        UsageError("--format is text or json, not \"" + Echoed(format) + "\"");
    }
    options.ExpectPositional({"DB"});
    const std::string db = options.Positional()[0];
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    Array<int> ids;
    Array<CString> names;
    // Fills two parallel arrays: names[i] belongs to ids[i], and both loops below rely on it.
    set.GetCalendarIds(ids, names);
    if (format == "json") {
        std::printf("[");
        for (int i = 0; i < ids.GetCount(); ++i) {
            const std::string zone = set.GetCalendarTimeZoneName(ids[i]);
            // The comma goes before every object but the first, so none trails the last. An empty
            // zone name prints as a bare null, not as a quoted string. The strings behind c_str()
            // are temporaries that live until printf returns.
            std::printf("%s\n  {\"id\": %d, \"name\": %s, \"zone\": %s}", i > 0 ? "," : "", ids[i],
                        JsonString(Text(names[i])).c_str(),
                        zone.empty() ? "null" : JsonString(zone).c_str());
        }
        // No calendars give "[]" on one line; otherwise the bracket closes on a line of its own.
        std::printf("%s]\n", ids.GetCount() == 0 ? "" : "\n");
        return 0;
    }
    for (int i = 0; i < ids.GetCount(); ++i) {
        std::printf("%6d  %s\n", ids[i], TerminalText(Text(names[i])).c_str());
    }
    return 0;
}

}  // namespace

const Command kListCommand = {
    "list", "DB [--format text|json]", "list the calendars: id and name",
    "  --format text   one calendar a line: its id and name (default)\n"
    "  --format json   an array of {\"id\": ..., \"name\": ..., \"zone\": ...}\n"
    "                  (the time zone, null for a floating calendar)\n",
    Run};

}  // namespace workcal

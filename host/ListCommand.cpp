// workcal list: list the calendars: id and name.
#include "host/Commands.h"

#include <cstdio>

#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"

namespace {

int Run(const Arguments& args) {
    Options options(args, {}, {});
    options.ExpectPositional({"DB"});
    const std::string db = options.Positional()[0];
    auto database = OpenExisting(db);
    CFacilityCalendar set(database.get());
    LoadCalendars(*database, set, db);
    Array<int> ids;
    Array<CString> names;
    set.GetCalendarIds(ids, names);
    for (int i = 0; i < ids.GetCount(); ++i) {
        std::printf("%6d  %s\n", ids[i], TerminalText(Text(names[i])).c_str());
    }
    return 0;
}

}  // namespace

const Command kListCommand = {"list", "DB", "list the calendars: id and name", "", Run};

// workcal week: set a calendar's weekly pattern, weekday by weekday.
#include <iostream>
#include <map>

#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "service/CalendarEdits.h"

namespace workcal {

namespace {

// Works in three stages: every --day is parsed and checked, then the project is loaded and changed
// in memory, then it is saved and the new pattern printed. A bad --day is therefore reported
// before the project is loaded.
int Run(const Arguments& args) {
    Options options(args, {"day"}, {kDropUnreadableOption}, {"day"});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const std::vector<std::string> specs = options.Values("day");
    if (specs.empty()) {
        UsageError("--day is required (like --day mon-fri=08:00-12:00,13:00-17:00)");
    }
    // Every --day is checked before anything changes; a weekday given twice would have the shifts
    // of whichever --day came last.
    std::vector<std::pair<std::vector<DataCalendar::WeekDay>, CMultiWorkShift>> changes;
    // Holds, for each weekday, the DAY text that named it, so that the message can quote both
    // options: with mon-fri=... and then wed=off, Wednesday is found under "mon-fri" and clashes
    // with "wed".
    std::map<DataCalendar::WeekDay, std::string> namedBy;
    for (const std::string& spec : specs) {
        // Only the first = splits the spec: mon=08:00-12:00 gives "mon" and "08:00-12:00". A later
        // = stays in the shifts text and is left to ShiftsArgument.
        const size_t eq = spec.find('=');
        if (eq == std::string::npos) {
            UsageError("--day \"" + Echoed(spec) + "\" is not DAY=SHIFTS (like mon=08:00-12:00)");
        }
        const std::string days = spec.substr(0, eq);
        changes.emplace_back(WeekdaysArgument(days),
                             ShiftsArgument("--day " + days, spec.substr(eq + 1)));
        for (const DataCalendar::WeekDay day : changes.back().first) {
            // emplace leaves an existing entry as it is and returns an iterator to it, so on a
            // clash named->second is the earlier DAY text, not this one.
            const auto [named, first] = namedBy.emplace(day, days);
            if (!first) {
                UsageError(WeekdayName(day) + " is given twice (--day " + Echoed(named->second) +
                           " and --day " + Echoed(days) + "); give each weekday once");
            }
        }
    }
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    // The order of the changes does not matter here, because the check above lets no weekday
    // appear in two of them. An edit goes to the set; the database is handed over only in
    // SaveAtomically.
    for (const auto& [days, shifts] : changes) {
        for (const DataCalendar::WeekDay day : days) {
            ReplaceCalendarShifts(set, id, day, shifts);
        }
    }
    set.Calendar(id).SetModified(true);
    const auto removed = SaveAtomically(project.Database(), set, db, UnreadableRowsOption(options));

    std::cout << "Weekly pattern of " << CalendarText(set, id) << ":\n";
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    // All seven weekdays are printed, not only the changed ones, and they are read back from the
    // set rather than from the arguments.
    for (int day = 1; day <= 7; ++day) {
        set.GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
        // The heading went through std::cout and these rows go through printf; they come out in
        // order because the two are synchronized by default.
        std::printf("  %-10s %s\n", WeekdayName(day).c_str(), ShiftsText(starts, ends).c_str());
    }
    PrintRemovedRows(set, removed);
    return 0;
}

}  // namespace

const Command kWeekCommand = {
    "week", "DB CALENDAR --day DAY=SHIFTS [--day DAY=SHIFTS ...] [--drop-unreadable]",
    "set the shifts of weekdays in a calendar's weekly pattern",
    "Each --day replaces the shifts of its weekdays; the other weekdays stay as they are.\n"
    "DAY is a weekday (mon, tue, ... or monday, ...) or a range of them (mon-fri). SHIFTS is a\n"
    "list of FROM-TO times of day in order, like 08:00-12:00,13:00-17:00 (24:00 ends the day;\n"
    "each shift starts after the one before ends), at most five, or off for none. They are\n"
    "checked as the editor checks its five rows, with its messages. A night shift is two:\n"
    "22:00-24:00 on its day and 00:00-06:00 on the next. Each weekday is named once.\n\n"
    "  --drop-unreadable   let the save remove stored rows that could not be read (workcal show\n"
    "                      lists them); without it, a save that would remove any saves nothing\n\n"
    "  workcal week site.db Standard --day mon-fri=08:00-12:00,13:00-17:00 --day sat=off\n",
    Run};

}  // namespace workcal

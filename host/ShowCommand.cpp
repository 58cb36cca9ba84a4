// workcal show: show a calendar's weekly pattern and exceptions.
#include "host/Commands.h"

#include <cstdio>

#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"

namespace {

// What the load skipped or found twice for this calendar (and rows of no calendar), so that a
// person sees it before a save cleans it away.
void PrintLoadNotes(const CFacilityCalendar& set, int id) {
    for (const bool skipped : {true, false}) {
        bool first = true;
        for (const CFacilityCalendar::LoadNote& note : set.GetLoadNotes()) {
            if (note.skipped != skipped || (note.hasCalendar && note.calendar != id)) {
                continue;
            }
            if (first) {
                std::printf("\n%s\n", skipped ? "Skipped when loading:" : "Duplicate rows:");
                first = false;
            }
            std::printf("  %s: %s\n", TerminalText(Text(note.row)).c_str(),
                        TerminalText(Text(note.reason)).c_str());
        }
    }
}

int Run(const Arguments& args) {
    Options options(args, {}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    auto database = OpenExisting(db);
    CFacilityCalendar set(database.get());
    LoadCalendars(*database, set, db);
    const int id = ResolveCalendar(set, options.Positional()[1], db);

    std::printf("Calendar %d \"%s\"\n\nWeekly pattern:\n", id,
                TerminalText(Text(set.Calendar(id).GetName())).c_str());
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    for (int day = 1; day <= 7; ++day) {
        set.GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
        std::printf("  %-10s %s\n", WeekdayName(day).c_str(), ShiftsText(starts, ends).c_str());
    }
    Array<COleDateTime> from;
    Array<COleDateTime> to;
    set.GetCalendarExceptionDates(id, from, to);
    std::printf("\nExceptions:%s\n", from.GetCount() == 0 ? " none" : "");
    for (int r = 0; r < from.GetCount(); ++r) {
        bool working = false;
        set.GetCalendarExceptionTimes(id, working, from[r], starts, ends);
        std::string range = IsoDate(from[r]);
        if (!(to[r] == from[r])) {
            range += " to " + IsoDate(to[r]);
        }
        std::printf("  %-25s %s\n", range.c_str(),
                    working ? ShiftsText(starts, ends).c_str() : "non-working");
    }
    PrintLoadNotes(set, id);
    return 0;
}

}  // namespace

const Command kShowCommand = {"show", "DB CALENDAR",
                              "show a calendar's weekly pattern and exceptions",
                              "CALENDAR is the id of a calendar, or else its name.\n", Run};

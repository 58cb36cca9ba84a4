// workcal except: give dates a shift list of their own, or make them non-working.
#include <iostream>

#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"
#include "service/CalendarEdits.h"

namespace workcal {

namespace {

std::string Dates(int n) {
    return std::to_string(n) + (n == 1 ? " date" : " dates");
}

// Settles the dates and shifts before the project is loaded, so a mistake in them ends the command
// before the database is opened. The edit is then made in the loaded set and stored by
// SaveAtomically, and the confirmation is printed only once that has returned.
int Run(const Arguments& args) {
    Options options(args, {"from", "to", "shifts"}, {"off", kDropUnreadableOption});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    COleDateTime from;
    COleDateTime to;
    DatePeriod(options, from, to);
    const auto shiftsText = options.Value("shifts");
    // The two sides are equal when both options are given or neither is, so one test refuses both
    // cases.
    if (options.Flag("off") == shiftsText.has_value()) {
        UsageError("give either --off or --shifts");
    }
    const CMultiWorkShift shifts =
        shiftsText ? ShiftsArgument("--shifts", *shiftsText) : CMultiWorkShift();
    // ShiftsArgument gives an empty list for "off", which below would mean the same as --off; it
    // is turned away so that there is one way to say it.
    if (shiftsText && shifts.IsEmpty()) {
        UsageError("--shifts off makes the dates non-working: say --off");
    }
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    const int hadShifts = ReplaceCalendarExceptions(set, id, from, to, shifts);
    // Marked before the save, so that the save finds the calendar flagged as changed.
    set.Calendar(id).SetModified(true);
    const auto removed = SaveAtomically(project.Database(), set, db, UnreadableRowsOption(options));

    // Both ends count, hence the 1: 2026-12-24 to 2026-12-26 is 2 days apart and 3 dates. Rounding
    // keeps a tiny error in the floating-point difference from costing a day.
    const int dates =
        static_cast<int>(std::llround(ToContinuousDays(to.m_dt) - ToContinuousDays(from.m_dt))) + 1;
    std::string what;
    if (shifts.IsEmpty()) {
        what = "non-working";
        // Tells the person that shifts were replaced; with --shifts the count is not mentioned.
        if (hadShifts > 0) {
            what += " (" + std::to_string(hadShifts) + " had shifts of their own)";
        }
    } else {
        Array<COleDateTime> starts;
        Array<COleDateTime> ends;
        for (int i = 0; i < shifts.Number(); ++i) {
            starts.Add(shifts.StartAt(i));
            ends.Add(shifts.EndAt(i));
        }
        what = "the shifts " + ShiftsText(starts, ends);
    }
    // A single date leaves out the "to" part: one date ends in (2026-12-24), three in (2026-12-24
    // to 2026-12-26).
    std::cout << (shifts.IsEmpty() ? "Made " : "Gave ") << Dates(dates) << " of "
              << CalendarText(set, id) << (shifts.IsEmpty() ? " " : " ") << what << " ("
              << IsoDate(from) << (dates > 1 ? " to " + IsoDate(to) : "") << ")\n";
    PrintRemovedRows(set, removed);
    return 0;
}

}  // namespace

// The options named in this text have to match the lists Run gives to Options, since nothing here
// ties the two together.
const Command kExceptCommand = {
    "except", "DB CALENDAR --from DATE --to DATE (--off | --shifts SHIFTS) [--drop-unreadable]",
    "give dates shifts of their own, or make them non-working",
    "Every date from --from to --to (2026-12-24; both included) gets an exception in place of\n"
    "its weekday's shifts; whatever exception a date had before is replaced, so --off makes it\n"
    "non-working even when it had shifts of its own. workcal default gives dates back to the\n"
    "weekly pattern.\n\n"
    "  --off             the dates are non-working\n"
    "  --shifts SHIFTS   the dates are worked in these shifts: FROM-TO times of day in order,\n"
    "                    like 06:00-14:00,14:30-22:00, checked as the editor checks its rows\n"
    "  --drop-unreadable let the save remove stored rows that could not be read (workcal show\n"
    "                    lists them); without it, a save that would remove any saves nothing\n",
    Run};

}  // namespace workcal

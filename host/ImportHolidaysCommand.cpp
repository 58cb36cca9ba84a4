// workcal import-holidays: make the dates of an iCalendar file's events non-working.
#include <cstdio>
#include <iostream>

#include "host/Commands.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "interchange/HolidayImport.h"
#include "platform/File.h"
#include "platform/IsoTime.h"
#include "service/CalendarEdits.h"

namespace {

CivilDate CivilOf(const COleDateTime& date) {
    return {date.GetYear(), date.GetMonth(), date.GetDay()};
}

std::string Plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

int Run(const Arguments& args) {
    Options options(args, {"from", "to"}, {"dry-run"});
    options.ExpectPositional({"DB", "CALENDAR", "FILE.ics"});
    const std::string db = options.Positional()[0];
    const std::string file = options.Positional()[2];
    COleDateTime from;
    COleDateTime to;
    DatePeriod(options, from, to);
    const bool dryRun = options.Flag("dry-run");

    std::string contents;
    std::string reason;
    if (!ReadFile(file, &contents, &reason)) {
        Fail(file + ": cannot read the file: " + reason);
    }
    HolidayDates holidays;
    ICalendarError error;
    if (!ReadHolidayDates(contents, CivilOf(from), CivilOf(to), holidays, error)) {
        Fail(file + (error.line > 0 ? ":" + std::to_string(error.line) : std::string()) +
             ": not a usable iCalendar file: " + TerminalText(error.reason) +
             "; nothing was changed");
    }

    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    const std::string calendar = "calendar " + std::to_string(id) + " \"" +
                                 TerminalText(Text(set.Calendar(id).GetName())) + "\"";

    // A date whose exception already makes it non-working is left as it is; when no date
    // changes, nothing is written.
    size_t hadShifts = 0;
    size_t alreadyOff = 0;
    const CMultiWorkShift nonWorking;
    for (const HolidayDate& holiday : holidays.dates) {
        const CMultiWorkShift* before = set.FindCalendar(id)->Exceptions().Find(holiday.date);
        const bool off = before != nullptr && before->IsEmpty();
        const bool own =
            !off && ReplaceCalendarExceptions(set, id, holiday.date, holiday.date, nonWorking) > 0;
        hadShifts += own ? 1 : 0;
        alreadyOff += off ? 1 : 0;
        if (dryRun) {
            std::printf("%s %s  %s%s\n", IsoDate(holiday.date).c_str(),
                        Text(holiday.date.Format(L"%a")).c_str(),
                        TerminalText(holiday.summary).c_str(),
                        own   ? " (had shifts of its own)"
                        : off ? " (already non-working)"
                              : "");
        }
    }
    const size_t changed = holidays.dates.size() - alreadyOff;
    const std::string skipped = holidays.outsideRange == 0
                                    ? ""
                                    : "; " + Plural(holidays.outsideRange, "date") +
                                          " outside 100-01-01 to 9999-12-31 skipped";
    const std::string own =
        hadShifts == 0 ? "" : " (" + std::to_string(hadShifts) + " had shifts of their own)";
    const std::string already = alreadyOff == 0 ? ""
                                                : "; " + std::to_string(alreadyOff) +
                                                      (alreadyOff == 1 ? " was" : " were") +
                                                      " already non-working";
    if (holidays.dates.empty()) {
        std::cout << "No event of " << file << " falls between " << IsoDate(from) << " and "
                  << IsoDate(to) << skipped << "; nothing was changed\n";
        return 0;
    }
    if (changed == 0) {
        std::cout << "All " << Plural(alreadyOff, "date") << " of " << file << " between "
                  << IsoDate(from) << " and " << IsoDate(to) << " were already non-working in "
                  << calendar << skipped << "; nothing was changed\n";
        return 0;
    }
    if (dryRun) {
        std::cout << "Would make " << Plural(changed, "date") << " of " << calendar
                  << " non-working" << own << already << skipped
                  << "; nothing was saved (--dry-run)\n";
        return 0;
    }
    SaveAtomically(project.Database(), set, db);
    std::cout << "Made " << Plural(changed, "date") << " of " << calendar << " non-working" << own
              << already << skipped << "\n";
    return 0;
}

}  // namespace

const Command kImportHolidaysCommand = {
    "import-holidays", "DB CALENDAR FILE.ics --from DATE --to DATE [--dry-run]",
    "make the dates of an iCalendar file's events non-working",
    "Every event of FILE.ics that falls between the two dates (2026-01-01; both included) makes\n"
    "the dates it covers non-working in CALENDAR, also dates that had shifts of their own: each\n"
    "date's exception is replaced. All-day events cover their dates up to DTEND, which is\n"
    "exclusive. A timed event covers every date it touches (an end at 00:00 does not touch the\n"
    "next date), read in its own time zone as written. Recurring events (RRULE, RDATE, EXDATE,\n"
    "EXRULE) are expanded within the period; cancelled events cover nothing.\n\n"
    "All dates are saved in one step, or none is. Dates that already are non-working by an\n"
    "exception of their own are counted and left alone; when no date changes, nothing is\n"
    "written. A file that cannot be read as iCalendar is refused with the reason (and the line,\n"
    "where it can be told), and nothing changes; so is a file whose events would take too long\n"
    "to expand.\n\n"
    "  --dry-run   list the dates (with the events' names) and change nothing\n",
    Run};

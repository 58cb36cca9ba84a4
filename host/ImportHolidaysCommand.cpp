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
#include "service/PartialDays.h"

namespace workcal {

namespace {

// Drops the time of day: ReadHolidayDates takes its period as plain dates.
CivilDate CivilOf(const COleDateTime& date) {
    return {date.GetYear(), date.GetMonth(), date.GetDay()};
}

// Only appends an s, so the word must form its plural that way: 1 gives "1 date", 0 gives "0
// dates".
std::string Plural(size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// "08:00-12:30, 14:00-17:00", or "no work" for none.
std::string ShiftsLeftText(const CMultiWorkShift& shifts) {
    if (shifts.IsEmpty()) {
        return "no work";
    }
    // Two parallel arrays, as ShiftsText takes them: entry i of each belongs to the same shift, so
    // they must be filled together.
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    for (int i = 0; i < shifts.Number(); ++i) {
        starts.Add(shifts.StartAt(i));
        ends.Add(shifts.EndAt(i));
    }
    return ShiftsText(starts, ends);
}

// --partial: a timed event takes its times out of the date's working time, an all-day one the
// whole date. Every date is worked out before any changes: one that would need more shifts than
// a date keeps refuses the whole import.
int ImportPartly(CFacilityCalendar& set, int id, const std::string& calendar,
                 const HolidayDates& holidays, bool dryRun, const std::string& db,
                 CDaoDatabase& database, const std::string& file, const std::string& skipped,
                 UnreadableRows unreadable) {
    // One date's outcome, held back until every date has passed the shift limit. Applying it at
    // once would leave the set half changed when a later date is refused.
    struct Change {
        COleDateTime date;
        CMultiWorkShift shifts;
    };
    std::vector<Change> changes;
    // Dates counted here get no entry in changes, while those in noWorkLeft are a part of changes.
    // The messages depend on this split.
    size_t untouched = 0;
    size_t noWorkLeft = 0;
    for (const HolidayDate& holiday : holidays.dates) {
        const CMultiWorkShift before = ShiftsOfDate(set, id, holiday.date);
        // For an all-day event the shifts stay as constructed, that is empty, which is how a
        // non-working date is stored.
        ShiftsLeft left;
        if (holiday.allDay) {
            // A date without work still counts as changed when it has no exception of its own. A
            // Sunday that is free by its weekday thus gets an empty exception and stays free if
            // the week's pattern changes later; only a date whose own exception is empty already
            // is left alone.
            left.changed = !before.IsEmpty() ||
                           set.FindCalendar(id)->Exceptions().Find(holiday.date) == nullptr;
        } else {
            // Cutting can raise the number of shifts: 08:00-17:00 without 12:30-13:30 leaves
            // 08:00-12:30 and 13:30-17:00. Hence the limit check that follows.
            left = ShiftsWithout(before, holiday.times);
        }
        // A date that already has as many shifts as allowed exceeds the limit when an event falls
        // inside one of them. At this point nothing in the set has been edited, so failing needs
        // no undo. A dry run is refused in the same way.
        if (left.shifts.Number() > CCalendar::kWorkShiftBoxes) {
            Fail(IsoDate(holiday.date) + " would keep " + std::to_string(left.shifts.Number()) +
                 " shifts (" + ShiftsLeftText(left.shifts) + "), more than the " +
                 std::to_string(CCalendar::kWorkShiftBoxes) +
                 " a date can have; nothing was changed");
        }
        if (dryRun) {
            std::printf("%s %s  %s: %s\n", IsoDate(holiday.date).c_str(),
                        Text(holiday.date.Format(L"%a")).c_str(),
                        TerminalText(holiday.summary).c_str(),
                        left.changed ? ShiftsLeftText(left.shifts).c_str()
                                     : "not worked at those times, unchanged");
        }
        // Skipped dates are neither replaced nor saved, so a timed event outside the working hours
        // does not freeze the weekday's shifts into an exception.
        if (!left.changed) {
            ++untouched;
            continue;
        }
        noWorkLeft += left.shifts.IsEmpty() ? 1 : 0;
        changes.push_back({holiday.date, left.shifts});
    }
    // Shared by the messages below. With 2 emptied dates and 1 untouched it reads " (2 with no
    // work left); 1 date had no work at the events' times", followed by the note on skipped dates,
    // which brings its own semicolon.
    const std::string rest =
        (noWorkLeft == 0 ? "" : " (" + std::to_string(noWorkLeft) + " with no work left)") +
        (untouched == 0 ? ""
                        : "; " + Plural(untouched, "date") + " had no work at the events' times") +
        skipped;
    // Also reached when no event falls in the period, since the loop then never ran.
    if (changes.empty()) {
        std::cout << "No working time of " << calendar << " lies in the events of " << file << rest
                  << "; nothing was changed\n";
        return 0;
    }
    if (dryRun) {
        std::cout << "Would take the events' times out of " << Plural(changes.size(), "date")
                  << " of " << calendar << rest << "; nothing was saved (--dry-run)\n";
        PrintRowsTheSaveWouldRemove(set, unreadable);
        return 0;
    }
    // The first edit of the set, made once all dates are known to fit. Each call replaces a range
    // of a single day, and the edits stay in memory until SaveAtomically.
    for (const Change& change : changes) {
        ReplaceCalendarExceptions(set, id, change.date, change.date, change.shifts);
    }
    const auto removed = SaveAtomically(database, set, db, unreadable);
    std::cout << "Took the events' times out of " << Plural(changes.size(), "date") << " of "
              << calendar << rest << "\n";
    PrintRemovedRows(set, removed);
    return 0;
}

// Reads the file, expands its events to dates and then takes one of two ways: --partial hands over
// to ImportPartly, otherwise each date gets an empty exception. Edits go to the loaded set first
// and reach the database only through SaveAtomically, which is why a dry run can share the loop
// with a real one.
int Run(const Arguments& args) {
    Options options(args, {"from", "to"}, {"dry-run", "partial", kDropUnreadableOption});
    options.ExpectPositional({"DB", "CALENDAR", "FILE.ics"});
    const std::string db = options.Positional()[0];
    const std::string file = options.Positional()[2];
    COleDateTime from;
    COleDateTime to;
    DatePeriod(options, from, to);
    const bool dryRun = options.Flag("dry-run");

    std::string contents;
    std::string reason;
    // Read before the project is loaded, so a wrong file name is told without opening the
    // database.
    if (!ReadFile(file, &contents, &reason)) {
        Fail(file + ": cannot read the file: " + reason);
    }

    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    const std::string calendar = "calendar " + std::to_string(id) + " \"" +
                                 TerminalText(Text(set.Calendar(id).GetName())) + "\"";
    // Timed events are read on the calendar's clock: converted into its zone, if it has one.
    HolidayDates holidays;
    ICalendarError error;
    // The period includes both dates. The step limit bounds the expansion of recurring events, so
    // a file with an extreme rule is refused instead of keeping the command busy.
    if (!ReadHolidayDates(contents, CivilOf(from), CivilOf(to), holidays, error, kMostImportSteps,
                          ImportClock{set.GetCalendarTimeZone(id)})) {
        // The line number is given only when it is known: "FILE.ics:12: not a usable..." against
        // "FILE.ics: not a usable...".
        Fail(file + (error.line > 0 ? ":" + std::to_string(error.line) : std::string()) +
             ": not a usable iCalendar file: " + TerminalText(error.reason) +
             "; nothing was changed");
    }
    if (options.Flag("partial")) {
        const std::string skipped = holidays.outsideRange == 0
                                        ? ""
                                        : "; " + Plural(holidays.outsideRange, "date") +
                                              " outside 100-01-01 to 9999-12-31 skipped";
        return ImportPartly(set, id, calendar, holidays, dryRun, db, project.Database(), file,
                            skipped, UnreadableRowsOption(options));
    }

    // A date whose exception already makes it non-working is left as it is; when no date
    // changes, nothing is written.
    size_t hadShifts = 0;
    // Each date is either already off or changed, and hadShifts counts a part of the changed ones.
    size_t alreadyOff = 0;
    const CMultiWorkShift nonWorking;
    for (const HolidayDate& holiday : holidays.dates) {
        // A null pointer means that the date has no exception and follows its weekday; an empty
        // one means that it is non-working already. This has to be looked up before the
        // replacement, which would make every date look off.
        const CMultiWorkShift* before = set.FindCalendar(id)->Exceptions().Find(holiday.date);
        const bool off = before != nullptr && before->IsEmpty();
        // The replacement happens inside this condition, in a dry run too, and is skipped for
        // dates already off. A result of 0 does not mean that nothing changed: the date merely had
        // no exception to replace.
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
    // With 10 dates, 3 of them off already and 2 with shifts of their own, this is 7, and the
    // message reads "Made 7 dates ... (2 had shifts of their own); 3 were already non-working".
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
    // Must come before the test for no changes: without dates changed is 0 as well, and the
    // message would speak of "All 0 dates".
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
    // The set has been edited by now but not stored. Returning here drops the edits with the
    // project, after telling which unreadable rows a real save would remove.
    if (dryRun) {
        std::cout << "Would make " << Plural(changed, "date") << " of " << calendar
                  << " non-working" << own << already << skipped
                  << "; nothing was saved (--dry-run)\n";
        PrintRowsTheSaveWouldRemove(set, UnreadableRowsOption(options));
        return 0;
    }
    // The one write of this path, so either all dates are stored or none. The removed rows are
    // listed only after the save has succeeded.
    const auto removed = SaveAtomically(project.Database(), set, db, UnreadableRowsOption(options));
    std::cout << "Made " << Plural(changed, "date") << " of " << calendar << " non-working" << own
              << already << skipped << "\n";
    PrintRemovedRows(set, removed);
    return 0;
}

}  // namespace

// The limits told here, such as five shifts a date, are plain text; they do not follow
// CCalendar::kWorkShiftBoxes when it changes.
const Command kImportHolidaysCommand = {
    "import-holidays",
    "DB CALENDAR FILE.ics --from DATE --to DATE [--partial] [--dry-run] [--drop-unreadable]",
    "make the dates of an iCalendar file's events non-working",
    "Every event of FILE.ics that falls between the two dates (2026-01-01; both included) makes\n"
    "the dates it covers non-working in CALENDAR, also dates that had shifts of their own: each\n"
    "date's exception is replaced. All-day events cover their dates up to DTEND, which is\n"
    "exclusive. A timed event covers every date it touches (an end at 00:00 does not touch the\n"
    "next date). Recurring events (RRULE, RDATE, EXDATE, EXRULE) are expanded within the\n"
    "period; cancelled events cover nothing. A timed event's times are read on CALENDAR's\n"
    "clock: for a calendar with a time zone, an event in UTC or with a TZID is converted into\n"
    "that zone; for one without, an event with a TZID keeps its own wall-clock times and one in\n"
    "UTC is read in this system's local time zone; floating times are read as written.\n\n"
    "With --partial, a timed event takes only its times out of a date's working time (a\n"
    "holiday from 12:30 on): the date becomes an exception with the shifts that remain of what\n"
    "it had (its own exception's, else its weekday's), an event across midnight is cut per\n"
    "date, and a date left without work becomes non-working; all-day events make their dates\n"
    "non-working as without it. A date that would need more than five shifts is refused with\n"
    "its date, and nothing changes.\n\n"
    "All dates are saved in one step, or none is. Dates that already are non-working by an\n"
    "exception of their own are counted and left alone; when no date changes, nothing is\n"
    "written. A file that cannot be read as iCalendar is refused with the reason (and the line,\n"
    "where it can be told), and nothing changes; so is a file whose events would take too long\n"
    "to expand.\n\n"
    "  --partial           take only the events' times out of the working time (see above)\n"
    "  --dry-run           list the dates (with the events' names) and change nothing\n"
    "  --drop-unreadable   let the save remove stored rows that could not be read (workcal show\n"
    "                      lists them); without it, a save that would remove any saves nothing\n",
    Run};

}  // namespace workcal

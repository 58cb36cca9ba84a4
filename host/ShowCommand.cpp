// workcal show: show a calendar's weekly pattern and exceptions.
#include "host/Commands.h"

#include <cstdio>

#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/IsoTime.h"

namespace workcal {

namespace {

// What the load skipped or found twice for this calendar (and rows of no calendar), so that a
// person sees it before a save cleans it away.
void PrintLoadNotes(const CFacilityCalendar& set, int id) {
    // The notes are walked twice, skipped rows first and duplicates second, so each group stands
    // under its own heading. The heading waits for the first matching note, so a calendar without
    // notes prints nothing at all.
    for (const bool skipped : {true, false}) {
        bool first = true;
        for (const CFacilityCalendar::LoadNote& note : set.GetLoadNotes()) {
            // A note that belongs to no calendar passes this test whatever id is shown; a note of
            // another calendar is dropped.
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

// `[{"from": "08:00", "to": "12:00"}, ...]`
std::string ShiftsJson(const Array<COleDateTime>& starts, const Array<COleDateTime>& ends) {
    std::string json = "[";
    // starts and ends are parallel: entry i of both makes one shift. An empty pair of arrays gives
    // "[]".
    for (int i = 0; i < starts.GetCount(); ++i) {
        json += std::string(i > 0 ? ", " : "") + "{\"from\": " + JsonString(ClockTime(starts[i])) +
                ", \"to\": " + JsonString(ClockTime(ends[i], true)) + "}";
    }
    return json + "]";
}

// "Europe/Berlin" as a JSON string, or null for a floating calendar.
std::string ZoneJson(const CCalendar& set, int id) {
    const std::string zone = set.GetCalendarTimeZoneName(id);
    return zone.empty() ? "null" : JsonString(zone);
}

void PrintJson(CFacilityCalendar& set, int id) {
    std::printf("{\"id\": %d, \"name\": %s, \"zone\": %s,\n \"week\": [", id,
                JsonString(Text(set.Calendar(id).GetName())).c_str(), ZoneJson(set, id).c_str());
    // Both loops below reuse these two arrays, so they rely on each call replacing what the
    // previous day or exception left there.
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    // Days run from 1 = Sunday to 7 = Saturday, the numbering WeekdayName expects; the cast relies
    // on DataCalendar::WeekDay using the same one.
    for (int day = 1; day <= 7; ++day) {
        set.GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
        std::printf("%s\n  {\"day\": %s, \"shifts\": %s}", day > 1 ? "," : "",
                    JsonString(WeekdayName(day)).c_str(), ShiftsJson(starts, ends).c_str());
    }
    Array<COleDateTime> from;
    Array<COleDateTime> to;
    set.GetCalendarExceptionDates(id, from, to);
    std::printf("],\n \"exceptions\": [");
    for (int r = 0; r < from.GetCount(); ++r) {
        bool working = false;
        // The first date of a range stands for all of it: the lookup by from[r] yields the working
        // flag and the shifts reported up to to[r].
        set.GetCalendarExceptionTimes(id, working, from[r], starts, ends);
        // A one-day exception still gets both dates, equal to each other, and a non-working one
        // still has its "shifts" key, so a reader finds the same keys in each object.
        std::printf("%s\n  {\"from\": %s, \"to\": %s, \"working\": %s, \"shifts\": %s}",
                    r > 0 ? "," : "", JsonString(IsoDate(from[r])).c_str(),
                    JsonString(IsoDate(to[r])).c_str(), working ? "true" : "false",
                    ShiftsJson(starts, ends).c_str());
    }
    // Without exceptions the bracket closes on the same line, as "exceptions": []}; otherwise it
    // goes on a line of its own after the last object.
    std::printf("%s]}\n", from.GetCount() == 0 ? "" : "\n ");
}

int Run(const Arguments& args) {
    Options options(args, {"format"}, {});
    // The format is checked before the project is loaded, so a mistyped option is reported without
    // opening the database.
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "json") {
        UsageError("--format is text or json, not \"" + Echoed(format) + "\"");
    }
    options.ExpectPositional({"DB", "CALENDAR"});
    // ExpectPositional has to come first: it is what makes the indexes 0 and 1 valid here and
    // below.
    const std::string db = options.Positional()[0];
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    // The JSON branch returns before PrintLoadNotes, so skipped and duplicate rows are told in the
    // text format only.
    if (format == "json") {
        PrintJson(set, id);
        return 0;
    }

    const std::string zone = set.GetCalendarTimeZoneName(id);
    std::printf("Calendar %d \"%s\"\nTime zone: %s\n\nWeekly pattern:\n", id,
                TerminalText(Text(set.Calendar(id).GetName())).c_str(),
                zone.empty() ? "none (floating: wall-clock times of no zone)" : zone.c_str());
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    for (int day = 1; day <= 7; ++day) {
        set.GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
        // Ten columns hold the longest name, "Wednesday", with one to spare. ShiftsText writes "-"
        // for a day without shifts and adds remarks on overlapping or reversed ones.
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
        // A single day is shown as one date. A longer range such as "2026-12-24 to 2026-12-31"
        // takes 24 characters, which fits the 25-column field below.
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

const Command kShowCommand = {
    "show", "DB CALENDAR [--format text|json]", "show a calendar's weekly pattern and exceptions",
    "CALENDAR is the id of a calendar, or else its name.\n\n"
    "  --format text   the time zone, the weekly pattern, the exception ranges and what the\n"
    "                  load skipped\n"
    "  --format json   {\"id\", \"name\", \"zone\" (null when it has none),\n"
    "                  \"week\": [{\"day\", \"shifts\": [{\"from\", \"to\"}]}],\n"
    "                  \"exceptions\": [{\"from\", \"to\", \"working\", \"shifts\"}]}; times as\n"
    "                  08:00 (24:00 ends the day), dates as 2026-12-24\n",
    Run};

}  // namespace workcal

#include "host/Commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>

#include "host/IsoTime.h"
#include "host/Options.h"
#include "host/SampleCalendars.h"
#include "host/Session.h"
#include "persistence/CalendarTables.h"
#include "platform/gdi/DC.h"
#include "view/GridPaint.h"

namespace {

const char* const kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};

std::string Text(const CString& s) {
    return Utf8FromCString(s);
}

// "08:00-12:00, 13:00-17:00", or "-" for none.
std::string ShiftsText(const Array<COleDateTime>& starts, const Array<COleDateTime>& ends) {
    if (starts.GetCount() == 0) {
        return "-";
    }
    std::string text;
    for (int i = 0; i < starts.GetCount(); ++i) {
        text += (i > 0 ? ", " : "") + ClockTime(starts[i]) + "-" + ClockTime(ends[i], true);
    }
    return text;
}

// --- init ---

int InitCommand(const Arguments& args) {
    Options options(args, {}, {"sample"});
    options.ExpectPositional({"DB"});
    const std::string db = options.Positional()[0];
    CDaoDatabase database;
    struct stat info {};
    const bool created = !IsPostgresUri(db) && ::stat(db.c_str(), &info) != 0;
    try {
        if (created) {
            database.Create(CStringFromUtf8(db));
        } else {
            database.Open(CStringFromUtf8(db));
        }
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": cannot " + (created ? "create" : "open") +
             " the database: " + TakeText(e));
    }
    // Whatever fails from here on, a file made by this command does not stay half made.
    struct Cleanup {
        CDaoDatabase& database;
        std::string path;
        bool armed;
        ~Cleanup() {
            if (armed) {
                database.Close();
                ::unlink(path.c_str());
            }
        }
    } cleanup{database, db, created};

    try {
        const std::vector<CString> existing = ExistingCalendarTables(database);
        if (!existing.empty()) {
            std::string has;
            std::string lacks;
            for (const CString& table : CalendarTableNames()) {
                const bool there =
                    std::find(existing.begin(), existing.end(), table) != existing.end();
                std::string& list = there ? has : lacks;
                list += (list.empty() ? "" : ", ") + Text(table);
            }
            Fail(ShownName(db) + ": already has " + has +
                 (lacks.empty() ? "" : " (but not " + lacks + ")") + "; nothing was changed");
        }
        CreateCalendarTables(database);
    } catch (CDaoException* e) {
        Fail(ShownName(db) + ": cannot create the calendar tables: " + TakeText(e));
    }
    std::string what = "the calendar tables";
    if (options.Flag("sample")) {
        CFacilityCalendar set(&database);
        AddSampleCalendars(set);
        MessageCollector messages;
        try {
            set.SaveCalendars();
        } catch (CDaoException* e) {
            Fail(ShownName(db) + ": saving the sample calendars failed: " + TakeText(e));
        }
        if (!messages.Texts().empty()) {
            Fail(ShownName(db) + ": saving the sample calendars failed: " + messages.Joined());
        }
        what += " and the sample calendars Standard, Two shifts and Night";
    }
    cleanup.armed = false;
    std::cout << "Created " << what << " in " << ShownName(db) << "\n";
    return 0;
}

// --- list ---

int ListCommand(const Arguments& args) {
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
        std::printf("%6d  %s\n", ids[i], Text(names[i]).c_str());
    }
    return 0;
}

// --- show ---

int ShowCommand(const Arguments& args) {
    Options options(args, {}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    auto database = OpenExisting(db);
    CFacilityCalendar set(database.get());
    LoadCalendars(*database, set, db);
    const int id = ResolveCalendar(set, options.Positional()[1], db);

    std::printf("Calendar %d \"%s\"\n\nWeekly pattern:\n", id,
                Text(set.Calendar(id).GetName()).c_str());
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    for (int day = 1; day <= 7; ++day) {
        set.GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
        std::printf("  %-10s %s\n", kWeekdays[day - 1], ShiftsText(starts, ends).c_str());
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
    return 0;
}

// --- times ---

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

int TimesCommand(const Arguments& args) {
    Options options(args, {"from", "to", "format"}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const std::string fromText = options.Required("from");
    const std::string toText = options.Required("to");
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "csv" && format != "json") {
        UsageError("--format is text, csv or json, not \"" + format + "\"");
    }
    const auto from = ParseIsoMoment(fromText);
    const auto to = ParseIsoMoment(toText);
    if (!from) {
        UsageError("--from \"" + fromText + "\" is not a date like 2026-03-02 or 2026-03-02T08:00");
    }
    if (!to) {
        UsageError("--to \"" + toText + "\" is not a date like 2026-03-02 or 2026-03-02T08:00");
    }
    if (*to < *from) {
        UsageError("--to " + toText + " is before --from " + fromText);
    }
    auto database = OpenExisting(db);
    CFacilityCalendar set(database.get());
    LoadCalendars(*database, set, db);
    const int id = ResolveCalendar(set, options.Positional()[1], db);

    List<COleDateTime> times;
    set.GetCalendarTimeList(id, *from, *to, times);
    std::vector<std::pair<COleDateTime, COleDateTime>> intervals;
    for (auto* n = times.Head(); n != nullptr && n->m_next != nullptr; n = n->m_next->m_next) {
        intervals.emplace_back(n->m_value, n->m_next->m_value);
    }

    if (format == "csv") {
        std::printf("start,end\n");
        for (const auto& [start, end] : intervals) {
            std::printf("%s,%s\n", IsoMoment(start).c_str(), IsoMoment(end).c_str());
        }
        return 0;
    }
    if (format == "json") {
        std::printf("[");
        for (size_t i = 0; i < intervals.size(); ++i) {
            std::printf("%s\n  {\"start\": %s, \"end\": %s}", i > 0 ? "," : "",
                        JsonString(IsoMoment(intervals[i].first)).c_str(),
                        JsonString(IsoMoment(intervals[i].second)).c_str());
        }
        std::printf("%s]\n", intervals.empty() ? "" : "\n");
        return 0;
    }
    long long totalSeconds = 0;
    for (const auto& [start, end] : intervals) {
        const long long seconds =
            std::llround((ToContinuousDays(end.m_dt) - ToContinuousDays(start.m_dt)) * 86400.0);
        totalSeconds += seconds;
        const std::string endText =
            IsoDate(end) == IsoDate(start)
                ? ClockTime(end)
                : Text(end.Format(L"%a ")) + IsoDate(end) + " " + ClockTime(end);
        std::printf("%s %s %s - %-20s %3lld:%02lld\n", Text(start.Format(L"%a")).c_str(),
                    IsoDate(start).c_str(), ClockTime(start).c_str(), endText.c_str(),
                    seconds / 3600, seconds / 60 % 60);
    }
    std::printf("Total %lld:%02lld in %zu interval%s\n", totalSeconds / 3600,
                totalSeconds / 60 % 60, intervals.size(), intervals.size() == 1 ? "" : "s");
    return 0;
}

// --- render ---

// "3,4,10-12" as days of the month.
std::vector<int> ParseDays(const std::string& text, int daysInMonth, const std::string& month) {
    std::vector<int> days;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        int first = 0;
        int last = 0;
        char dash = 0;
        std::stringstream one(item);
        if (!(one >> first)) {
            UsageError("--select \"" + text + "\" is not a list of days like 3,4,10-12");
        }
        last = first;
        if (one >> dash) {
            if (dash != '-' || !(one >> last)) {
                UsageError("--select \"" + text + "\" is not a list of days like 3,4,10-12");
            }
        }
        std::string rest;
        if (one >> rest) {
            UsageError("--select \"" + text + "\" is not a list of days like 3,4,10-12");
        }
        if (first < 1 || last > daysInMonth || first > last) {
            UsageError("--select: " + item + " is not a range of days of " + month);
        }
        for (int d = first; d <= last; ++d) {
            days.push_back(d);
        }
    }
    return days;
}

int RenderCommand(const Arguments& args) {
    Options options(args, {"month", "output", "select", "scale"}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const std::string monthText = options.Required("month");
    const std::string file = options.Required("output");
    const auto month = ParseIsoMonth(monthText);
    if (!month) {
        UsageError("--month \"" + monthText + "\" is not a month like 2026-03");
    }
    int scale = 2;
    if (auto s = options.Value("scale")) {
        char* end = nullptr;
        const long value = std::strtol(s->c_str(), &end, 10);
        if (s->empty() || *end != '\0' || value < 1 || value > 8) {
            UsageError("--scale is a whole number from 1 to 8, not \"" + *s + "\"");
        }
        scale = static_cast<int>(value);
    }
    const size_t dot = file.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : file.substr(dot + 1);
    if (extension != "png" && extension != "pdf" && extension != "svg") {
        UsageError("-o " + file + ": the file name ends in .png, .pdf or .svg");
    }

    auto database = OpenExisting(db);
    CFacilityCalendar set(database.get());
    LoadCalendars(*database, set, db);
    const int id = ResolveCalendar(set, options.Positional()[1], db);
    set.SetCurrentCalendar(id);
    set.SetDate(*month);
    set.SetFocus(false);
    if (auto select = options.Value("select")) {
        COleDateTime next = *month + COleDateTimeSpan(31, 0, 0, 0);
        next.SetDate(next.GetYear(), next.GetMonth(), 1);
        const int daysInMonth = static_cast<int>(std::lround(next.m_dt - month->m_dt));
        for (int day : ParseDays(*select, daysInMonth, monthText)) {
            for (int cell = 0; cell < 42; ++cell) {
                if (set.Calendar(id).Grid(cell).GetDayOfMonth() == day) {
                    set.SelectCell(cell, true);
                }
            }
        }
    }

    // The editor's grid: 188 x 150 dialog units of an 8-point dialog font (6 x 13 pixel base
    // units) on a 96-dpi screen, times the scale.
    const int width = 188 * 6 / 4 * scale;
    const int height = (150 * 13 + 7) / 8 * scale;
    const int dpi = 96 * scale;
    const CString path = CStringFromUtf8(file);
    const CRect client(0, 0, width, height);
    bool ok = false;
    if (extension == "png") {
        CDC dc;
        ok = dc.CreateImage(width, height, dpi);
        if (ok) {
            PaintCalendarGrid(&set, &dc, client);
            ok = dc.SavePng(path);
        }
    } else if (extension == "pdf") {
        CDC dc;
        ok = dc.CreatePrinter(path, width, height, dpi);
        if (ok) {
            PaintCalendarGrid(&set, &dc, client);
            dc.DeleteDC();
        }
    } else {
        CMetaFileDC dc;
        ok = dc.CreateSvg(path, width, height, dpi);
        if (ok) {
            PaintCalendarGrid(&set, &dc, client);
            dc.DeleteDC();
        }
    }
    if (!ok) {
        Fail(file + ": cannot write the picture there");
    }
    std::cout << "Wrote " << file << " (" << width << " x " << height << ")\n";
    return 0;
}

}  // namespace

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"init", "DB [--sample]", "create the calendar tables in a new or empty database",
         "Creates CalendarSummary, CalendarWorkingTimeSummary and CalendarExceptionSummary (with\n"
         "their indexes) in DB, a SQLite file (created when missing) or a postgresql:// URI.\n"
         "A database that already has any of the tables is left alone.\n\n"
         "  --sample   also add the calendars Standard, Two shifts and Night\n",
         InitCommand},
        {"list", "DB", "list the calendars: id and name", "", ListCommand},
        {"show", "DB CALENDAR", "show a calendar's weekly pattern and exceptions",
         "CALENDAR is the id of a calendar, or else its name.\n", ShowCommand},
        {"times", "DB CALENDAR --from T --to T [--format text|csv|json]",
         "the working intervals of a calendar between two moments",
         "T is a local time in ISO 8601: 2026-03-02, 2026-03-02T08:00 or 2026-03-02T08:00:30;\n"
         "T24:00 is the end of the day.\n\n"
         "  --format text   one interval a line with its duration, and the total (default)\n"
         "  --format csv    a header start,end and one interval a line\n"
         "  --format json   an array of {\"start\": ..., \"end\": ...}\n",
         TimesCommand},
        {"render", "DB CALENDAR --month YYYY-MM -o FILE [--select DAYS] [--scale N]",
         "draw a month of a calendar as the editor shows it",
         "FILE ends in .png (an image), .pdf (the printed form) or .svg.\n\n"
         "  --month YYYY-MM   the month shown\n"
         "  -o, --output FILE the picture to write\n"
         "  --select DAYS     days shown selected, e.g. 3,4,10-12\n"
         "  --scale N         N times the editor's size on a 96-dpi screen (1 to 8; default 2)\n",
         RenderCommand},
    };
    return commands;
}

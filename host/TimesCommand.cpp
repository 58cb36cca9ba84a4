// workcal times: the working intervals of a calendar between two moments.
#include "host/Commands.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/DateConstants.h"
#include "platform/IsoTime.h"
#include "service/IntervalWalk.h"

namespace {

std::string Weekday(const COleDateTime& t) {
    return WeekdayName(t.GetDayOfWeek()).substr(0, 3);
}

// Hours and minutes of a duration, and its seconds when it has any: "8:00", "0:00:30".
std::string Duration(long long seconds) {
    char text[48];
    if (seconds % 60 == 0) {
        std::snprintf(text, sizeof text, "%lld:%02lld", seconds / 3600, seconds / 60 % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    }
    return text;
}

// Writes the intervals of the walk as they come. The walk may still extend the last interval
// it gave (work that goes on across midnight), so each one is written when the next begins or
// the walk ends: one interval is held, whatever the length of the period.
class IntervalWriter {
public:
    explicit IntervalWriter(std::string format) : m_format(std::move(format)) {
        if (m_format == "csv") {
            write("start,end\n");
        } else if (m_format == "json") {
            write("{\"intervals\": [");
        }
    }

    void Add(const COleDateTime& start, const COleDateTime& end) {
        flush();
        m_start = start;
        m_end = end;
        m_pending = true;
    }
    void Extend(const COleDateTime& end) { m_end = end; }

    // Writes the last interval and the total working time of the period.
    void Finish(long long totalSeconds) {
        flush();
        if (m_format == "json") {
            write((m_count > 0 ? "\n], " : "], ") + std::string("\"total_seconds\": ") +
                  std::to_string(totalSeconds) + "}\n");
        } else if (m_format == "text") {
            write("Total " + Duration(totalSeconds) + " in " + std::to_string(m_count) +
                  " interval" + (m_count == 1 ? "" : "s") + "\n");
        }
    }

private:
    void flush() {
        if (!m_pending) {
            return;
        }
        m_pending = false;
        const long long seconds = std::llround(
            (ToContinuousDays(m_end.m_dt) - ToContinuousDays(m_start.m_dt)) * kSecondsPerDay);
        if (m_format == "csv") {
            write(IsoMoment(m_start) + "," + IsoMoment(m_end) + "\n");
        } else if (m_format == "json") {
            write(std::string(m_count > 0 ? "," : "") + "\n  {\"start\": " +
                  JsonString(IsoMoment(m_start)) + ", \"end\": " + JsonString(IsoMoment(m_end)) +
                  ", \"seconds\": " + std::to_string(seconds) + "}");
        } else {
            const std::string endText =
                IsoDate(m_end) == IsoDate(m_start)
                    ? ClockTime(m_end)
                    : Weekday(m_end) + " " + IsoDate(m_end) + " " + ClockTime(m_end);
            char line[160];
            std::snprintf(line, sizeof line, "%s %s %s - %-20s %6s\n", Weekday(m_start).c_str(),
                          IsoDate(m_start).c_str(), ClockTime(m_start).c_str(), endText.c_str(),
                          Duration(seconds).c_str());
            write(line);
        }
        ++m_count;
    }

    // Output that cannot be written ends the command at once rather than after the period.
    static void write(const std::string& text) {
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
            std::ferror(stdout) != 0) {
            Fail(std::string("cannot write the output: ") + std::strerror(errno));
        }
    }

    const std::string m_format;
    bool m_pending = false;
    COleDateTime m_start;
    COleDateTime m_end;
    long long m_count = 0;
};

std::string NotAMoment(const std::string& option, const std::string& text) {
    return option + " \"" + Echoed(text) +
           "\" is not a date like 2026-03-02 or 2026-03-02T08:00 in " + DateRangeText();
}

int Run(const Arguments& args) {
    Options options(args, {"from", "to", "format"}, {});
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    const std::string fromText = options.Required("from");
    const std::string toText = options.Required("to");
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "csv" && format != "json") {
        UsageError("--format is text, csv or json, not \"" + Echoed(format) + "\"");
    }
    const auto from = ParseMomentArgument(fromText);
    const auto to = ParseMomentArgument(toText);
    if (!from) {
        UsageError(NotAMoment("--from", fromText));
    }
    if (!to) {
        UsageError(NotAMoment("--to", toText));
    }
    if (*to < *from) {
        UsageError("--to " + toText + " is before --from " + fromText);
    }
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const int id = project.Calendar(options.Positional()[1]);
    const CSingleCalendar* calendar = set.FindCalendar(id);
    if (calendar == nullptr) {
        Fail(ShownName(db) + ": calendar " + std::to_string(id) + " is gone");
    }

    // The one walk of the working-time list, written as it goes: the same intervals as one
    // GetCalendarTimeList call, without holding the period's list.
    IntervalWriter writer(format);
    worktime::IntervalWalk<IntervalWriter> walk(*calendar, *from, *to, writer);
    walk.Run();
    // Stored shifts may overlap: the total counts every moment once.
    const COleDateTimeSpan total = set.GetWorkingTime(id, *from, *to);
    writer.Finish(std::llround(total.GetTotalDays() * kSecondsPerDay));
    return 0;
}

}  // namespace

const Command kTimesCommand = {
    "times", "DB CALENDAR --from T --to T [--format text|csv|json]",
    "the working intervals of a calendar between two moments",
    "T is a local time in ISO 8601: 2026-03-02, 2026-03-02T08:00 or 2026-03-02T08:00:30;\n"
    "T24:00 is the end of the day. A date alone is its 00:00, so --to 2026-03-06 ends as\n"
    "Friday begins (Friday is not included). Dates lie in the years 100 to 9999.\n\n"
    "  --format text   one interval a line with its duration, and the total (default)\n"
    "  --format csv    a header start,end and one interval a line\n"
    "  --format json   {\"intervals\": [{\"start\": ..., \"end\": ..., \"seconds\": N}, ...],\n"
    "                  \"total_seconds\": N}\n\n"
    "Intervals that touch (a night shift across midnight) are one. Each is written as soon as\n"
    "it is complete, so a long period starts printing at once. The total is the working time\n"
    "of the period: time that two stored shifts share counts once.\n",
    Run};

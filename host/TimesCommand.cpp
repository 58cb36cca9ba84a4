// workcal times: the working intervals of a calendar between two moments.
#include "host/Commands.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

#include "host/CalendarClock.h"
#include "host/CrewOptions.h"
#include "host/Editing.h"
#include "host/Options.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "host/ZonedTimesOutput.h"
#include "platform/CivilDay.h"
#include "platform/DateConstants.h"
#include "platform/IsoTime.h"
#include "service/WorkingIntervalSink.h"

namespace workcal {

namespace {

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

// `value` (>= 0) in decimal into `out`; the end of it.
char* Decimal(long long value, char* out) {
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (n > 0) {
        *out++ = digits[--n];
    }
    return out;
}

// Duration's text into `out`; the end of it.
char* DurationText(long long seconds, char* out) {
    out = Decimal(seconds / 3600, out);
    const long long fields[2] = {seconds / 60 % 60, seconds % 60};
    for (int i = 0; i < (seconds % 60 != 0 ? 2 : 1); ++i) {
        *out++ = ':';
        *out++ = static_cast<char>('0' + fields[i] / 10);
        *out++ = static_cast<char>('0' + fields[i] % 10);
    }
    return out;
}

// The text of the moments, made from their day numbers and seconds as the walk gives them:
// digits copied from a table, a date's fields found once for the intervals on it.
class MomentText {
public:
    MomentText() { std::fill(std::begin(m_timeOf), std::end(m_timeOf), -1); }

    // "2026-03-02" into out[0..10).
    void Date(std::int64_t day, char* out) {
        const Cached& c = of(day);
        std::memcpy(out, c.date, 10);
    }
    // "Mon".
    const char* Weekday(std::int64_t day) { return of(day).weekday; }
    // "08:00:30" into out[0..8); the few times of a calendar's shifts are kept as text.
    void Time(int second, char* out) {
        const unsigned slot = (static_cast<unsigned>(second) * 2654435761u) >> 24;  // 0..255
        if (m_timeOf[slot] != second) {
            char* text = m_times[slot];
            two(second / 3600, text);
            text[2] = ':';
            two(second / 60 % 60, text + 3);
            text[5] = ':';
            two(second % 60, text + 6);
            m_timeOf[slot] = second;
        }
        std::memcpy(out, m_times[slot], 8);
    }
    // "2026-03-02T08:00:30" into out[0..19).
    void Iso(const IntervalMoment& m, char* out) {
        Date(m.day, out);
        out[10] = 'T';
        Time(m.second, out + 11);
    }

private:
    struct Cached {
        std::int64_t day = std::numeric_limits<std::int64_t>::min();
        civil::YearMonthDay fields{};
        char date[10];
        const char* weekday;
    };
    static void two(int value, char* out) {
        out[0] = static_cast<char>('0' + value / 10);
        out[1] = static_cast<char>('0' + value % 10);
    }
    // "Sun" .. "Sat", weekday 0 = Sunday.
    static const char* weekdayName(int weekday) {
        static const std::array<std::string, 7> names = [] {
            std::array<std::string, 7> n;
            for (int k = 0; k < 7; ++k) {
                n[static_cast<size_t>(k)] = WeekdayName(k + 1).substr(0, 3);
            }
            return n;
        }();
        return names[static_cast<size_t>(weekday)].c_str();
    }
    // The fields of the date after `d`.
    static civil::YearMonthDay next(civil::YearMonthDay d) {
        if (d.day < civil::DaysInMonth(d.year, d.month)) {
            ++d.day;
        } else if (d.month < 12) {
            d = {d.year, d.month + 1, 1};
        } else {
            d = {d.year + 1, 1, 1};
        }
        return d;
    }
    // The intervals of a date and of the next: two dates kept, the older one replaced; mostly
    // the date after one of them.
    const Cached& of(std::int64_t day) {
        for (const Cached& c : m_cached) {
            if (c.day == day) {
                return c;
            }
        }
        Cached& c = m_cached[m_replace];
        const Cached& other = m_cached[m_replace ^ 1];
        m_replace ^= 1;
        c.fields = other.day == day - 1 ? next(other.fields) : civil::CivilOf(day);
        two(c.fields.year / 100, c.date);
        two(c.fields.year % 100, c.date + 2);
        c.date[4] = '-';
        two(static_cast<int>(c.fields.month), c.date + 5);
        c.date[7] = '-';
        two(static_cast<int>(c.fields.day), c.date + 8);
        c.weekday = weekdayName(static_cast<int>(civil::WeekdayOf(day)));
        c.day = day;
        return c;
    }
    Cached m_cached[2];
    int m_replace = 0;
    int m_timeOf[256];  // the second whose text m_times holds, or -1
    char m_times[256][8];
};

// Writes the intervals of the walk as they come. The walk may still extend the last interval
// it gave (work that goes on across midnight), so each one is written when the next begins or
// the walk ends: one interval is held, whatever the length of the period. The text goes out in
// blocks of kBlock bytes.
class IntervalWriter final : public CIntervalSink {
public:
    explicit IntervalWriter(std::string format)
        : m_format(format == "csv" ? Format::csv
                                   : (format == "json" ? Format::json : Format::text)) {
        if (m_format == Format::csv) {
            append("start,end\n");
        } else if (m_format == Format::json) {
            append("{\"intervals\": [");
        }
    }

    void Add(const IntervalMoment& start, const IntervalMoment& end) override {
        flush();
        m_start = start;
        m_end = end;
        m_pending = true;
    }
    void Extend(const IntervalMoment& end) override { m_end = end; }
    void AddRun(const IntervalRun& run) override {
        for (std::int64_t w = 0; w < run.weeks; ++w) {
            for (int i = 0; i < run.count; ++i) {
                Add(run.Start(w, i), run.End(w, i));
            }
        }
    }

    // Writes the last interval and the total working time of the period.
    void Finish(long long totalSeconds) {
        flush();
        if (m_format == Format::json) {
            append((m_count > 0 ? "\n], " : "], ") + std::string("\"total_seconds\": ") +
                   std::to_string(totalSeconds) + "}\n");
        } else if (m_format == Format::text) {
            append("Total " + Duration(totalSeconds) + " in " + std::to_string(m_count) +
                   " interval" + (m_count == 1 ? "" : "s") + "\n");
        }
        write();
    }

private:
    enum class Format { text, csv, json };
    static constexpr size_t kBlock = 1 << 16;
    static constexpr size_t kLongestLine = 160;

    void flush() {
        if (!m_pending) {
            return;
        }
        m_pending = false;
        if (m_used + kLongestLine > kBlock) {
            write();
        }
        const long long seconds =
            (m_end.day - m_start.day) * kSecondsPerDay + (m_end.second - m_start.second);
        char* out = m_block + m_used;
        switch (m_format) {
            case Format::csv:
                m_text.Iso(m_start, out);
                out[19] = ',';
                m_text.Iso(m_end, out + 20);
                out[39] = '\n';
                m_used += 40;
                break;
            case Format::json: {
                char* p = out;
                if (m_count > 0) {
                    *p++ = ',';
                }
                p = copy("\n  {\"start\": \"", p);
                m_text.Iso(m_start, p);
                p = copy("\", \"end\": \"", p + 19);
                m_text.Iso(m_end, p);
                p = copy("\", \"seconds\": ", p + 19);
                p = Decimal(seconds, p);
                *p++ = '}';
                m_used += static_cast<size_t>(p - out);
                break;
            }
            case Format::text:
                m_used += textLine(seconds, out);
                break;
        }
        ++m_count;
    }

    // "Mon 2026-03-02 08:00 - 12:00                  4:00\n" into `out`; its length.
    size_t textLine(long long seconds, char* out) {
        char* p = out;
        std::memcpy(p, m_text.Weekday(m_start.day), 3);
        p[3] = ' ';
        m_text.Date(m_start.day, p + 4);
        p[14] = ' ';
        p = clock(m_start.second, p + 15);
        std::memcpy(p, " - ", 3);
        p += 3;
        char* endText = p;
        if (m_end.day != m_start.day) {
            std::memcpy(p, m_text.Weekday(m_end.day), 3);
            p[3] = ' ';
            m_text.Date(m_end.day, p + 4);
            p[14] = ' ';
            p += 15;
        }
        p = clock(m_end.second, p);
        for (const char* padded = endText + 20; p < padded;) {
            *p++ = ' ';
        }
        *p++ = ' ';
        char duration[32];
        const auto length = static_cast<size_t>(DurationText(seconds, duration) - duration);
        for (size_t n = length; n < 6; ++n) {
            *p++ = ' ';
        }
        std::memcpy(p, duration, length);
        p += length;
        *p++ = '\n';
        return static_cast<size_t>(p - out);
    }

    template <size_t kSize>
    static char* copy(const char (&text)[kSize], char* out) {
        std::memcpy(out, text, kSize - 1);
        return out + kSize - 1;
    }

    // "08:00", or "08:00:30" when it has seconds.
    char* clock(int second, char* out) {
        m_text.Time(second, out);
        return out + (second % 60 != 0 ? 8 : 5);
    }

    void append(const std::string& text) {
        if (m_used + text.size() > kBlock) {
            write();
        }
        std::memcpy(m_block + m_used, text.data(), text.size());
        m_used += text.size();
    }

    // Output that cannot be written ends the command at once rather than after the period.
    void write() {
        if (std::fwrite(m_block, 1, m_used, stdout) != m_used || std::fflush(stdout) != 0 ||
            std::ferror(stdout) != 0) {
            Fail(std::string("cannot write the output: ") + std::strerror(errno));
        }
        m_used = 0;
    }

    const Format m_format;
    MomentText m_text;
    bool m_pending = false;
    IntervalMoment m_start{};
    IntervalMoment m_end{};
    long long m_count = 0;
    char m_block[kBlock];
    size_t m_used = 0;
};

int Run(const Arguments& args) {
    Options options(args, WithCrewOptions({"from", "to", "format"}), {"utc"}, CrewRepeatable());
    options.ExpectPositional({"DB", "CALENDAR"});
    const std::string db = options.Positional()[0];
    options.Required("from");
    options.Required("to");
    const std::string format = options.Value("format").value_or("text");
    if (format != "text" && format != "csv" && format != "json") {
        UsageError("--format is text, csv or json, not \"" + Echoed(format) + "\"");
    }
    const GivenMoment fromMoment = GivenMomentOption(options, "from");
    const GivenMoment toMoment = GivenMomentOption(options, "to");
    CheckPeriod(fromMoment, toMoment);
    CrewChoice crew(options);
    LoadedProject project(db);
    CFacilityCalendar& set = project.Set();
    const AskedCalendars asked(project, options.Positional()[1], crew);
    const int id = asked.ClockCalendar();
    const CSingleCalendar* calendar = set.FindCalendar(id);
    if (calendar == nullptr) {
        Fail(ShownName(db) + ": calendar " + std::to_string(id) + " is gone");
    }
    const CalendarClock clock(set, id, options.Flag("utc"));
    if (clock.Zoned()) {
        const std::chrono::sys_seconds from = clock.Instant(fromMoment);
        const std::chrono::sys_seconds to = clock.Instant(toMoment);
        CheckPeriod(fromMoment, from, toMoment, to);
        ZonedIntervalWriter writer(format, clock);
        asked.WalkWorkingIntervals(from, to, writer);
        writer.Finish(asked.GetWorkingTime(from, to).count());
        return 0;
    }
    const COleDateTime from = clock.WallClock(fromMoment);
    const COleDateTime to = clock.WallClock(toMoment);

    // The one walk of the working-time list, written as it goes: the same intervals as one
    // GetCalendarTimeList call, without holding the period's list.
    IntervalWriter writer(format);
    asked.WalkWorkingIntervals(from, to, writer);
    // Stored shifts may overlap: the total counts every moment once.
    const COleDateTimeSpan total = asked.GetWorkingTime(from, to);
    writer.Finish(std::llround(total.GetTotalDays() * kSecondsPerDay));
    return 0;
}

}  // namespace

const Command kTimesCommand = {
    "times", "DB CALENDAR --from T --to T [--format text|csv|json] [--utc] " WORKCAL_CREW_USAGE,
    "the working intervals of a calendar between two moments",
    "T is a local time in ISO 8601: 2026-03-02, 2026-03-02T08:00 or 2026-03-02T08:00:30;\n"
    "T24:00 is the end of the day. A date alone is its 00:00, so --to 2026-03-06 ends as\n"
    "Friday begins (Friday is not included). Dates lie in the years 100 to 9999.\n"
    "For a calendar with a time zone, T is a time of its zone, or an instant with its UTC\n"
    "offset (2027-03-28T01:30+01:00, 2027-03-28T00:30Z); the intervals are written with their\n"
    "offsets (Sat 2027-03-27 22:00+01:00 - Sun 2027-03-28 06:00+02:00), and a night across\n"
    "a switch of the clocks lasts the hours that pass.\n\n"
    "  --format text   one interval a line with its duration, and the total (default)\n"
    "  --format csv    a header start,end and one interval a line\n"
    "  --format json   {\"intervals\": [{\"start\": ..., \"end\": ..., \"seconds\": N}, ...],\n"
    "                  \"total_seconds\": N}\n"
    "  --utc           a zoned calendar's intervals in UTC (2027-03-28T04:00:00Z)\n" WORKCAL_CREW_HELP
    "\n"
    "Intervals that touch (a night shift across midnight) are one. Each is written as soon as\n"
    "it is complete, so a long period starts printing at once. The total is the working time\n"
    "of the period: time that two stored shifts share counts once.\n",
    Run};

}  // namespace workcal

/*
 * Turns iCalendar text into a sorted list of dates, each with a summary. ReadHolidayDates lets
 * libical parse the text, refuses a tree that holds a parser error, and otherwise hands it to a
 * Reader. The Reader walks the events in file order, works out the start and length of each
 * occurrence, and has cover collect the days, from which the result is built at the end. The raw
 * text is also split into unfolded lines, which serve only to put line numbers into errors. A
 * Reader is meant for one call of Read, since its dates and event counter carry over.
 */
#include "interchange/HolidayImport.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "interchange/ICalendarText.h"
#include "platform/DateConstants.h"

namespace {

// A rule that repeats more often than this before the period ends is refused rather than
// expanded (a rule every second from the year 2000, say): nothing a holiday file needs.
constexpr long kMostOccurrencesPerRule = 1000000;
// 345,600,000,000 seconds with 86,400 to the day, too many for 32 bits, hence the LL. After cover
// has cut a length to this, its number of days (at most 4,000,000) fits the int that
// icaltime_adjust takes.
constexpr long long kLongestEventSeconds = 4000000LL * kSecondsPerDay;

// The lines of the text as the parser reads them (a line that begins with a blank or a tab
// continues the one before), each with the line of the file it begins on. Only used to tell
// where something is.
struct SourceLine {
    std::string text;
    int line;
};

std::vector<SourceLine> UnfoldedLines(const std::string& text) {
    std::vector<SourceLine> lines;
    int number = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        ++number;
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && !lines.empty()) {
            lines.back().text += line.substr(1);
        } else {
            lines.push_back({line, number});
        }
        at = end + 1;
    }
    return lines;
}

std::string Upper(std::string s) {
    for (char& c : s) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// The line that holds what a parser message quotes at its end ("... Removing entire property:
// 2026x0101"), or 0.
int LineQuotedBy(const std::vector<SourceLine>& lines, const std::string& message) {
    const size_t colon = message.rfind(": ");
    if (colon == std::string::npos) {
        return 0;
    }
    std::string quoted = message.substr(colon + 2);
    while (!quoted.empty() && std::isspace(static_cast<unsigned char>(quoted.back()))) {
        quoted.pop_back();
    }
    if (quoted.empty()) {
        return 0;
    }
    // Unfolded text is searched, so a value that is split over two lines of the file is still
    // found; the number is that of the line where the property begins.
    for (const SourceLine& l : lines) {
        if (l.text.find(quoted) != std::string::npos) {
            return l.line;
        }
    }
    return 0;
}

// The first error the parser left in the tree (as X-LIC-ERROR properties), if any.
const char* FirstParserError(icalcomponent* component) {
    // A component's own errors come before those of its children, which are searched depth first.
    // The text belongs to the tree, so it must be used or copied before the tree is freed.
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY);
         p != nullptr; p = icalcomponent_get_next_property(component, ICAL_XLICERROR_PROPERTY)) {
        const char* text = icalproperty_get_xlicerror(p);
        return text != nullptr ? text : "unknown parse error";
    }
    for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         c != nullptr; c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        if (const char* text = FirstParserError(c)) {
            return text;
        }
    }
    return nullptr;
}

icaltimetype IcalDate(const CivilDate& c) {
    icaltimetype d = icaltime_null_date();
    d.year = c.year;
    d.month = c.month;
    d.day = c.day;
    d.is_date = 1;
    return d;
}

CivilDate Civil(const icaltimetype& t) {
    return {t.year, t.month, t.day};
}

// The day of a moment, as a date without a time.
icaltimetype DateOf(const icaltimetype& t) {
    return IcalDate(Civil(t));
}

// Days from 1 January 1970 to the date (proleptic Gregorian, any year).
long long DayNumber(const icaltimetype& t) {
    // The year is taken to begin in March, which puts the leap day at its end; January and
    // February belong to the year before. For 1 January 1970: y 1969, era 4, yoe 369, mp 10, doy
    // 306, doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
    const long long y = t.year - (t.month <= 2 ? 1 : 0);
    // Division truncates toward zero, so a negative y is shifted first to round down: y = -1 gives
    // era -1 and yoe 399, not a negative yoe.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long mp = (t.month + 9) % 12;
    const long long doy = (153 * mp + 2) / 5 + t.day - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The seconds from `a` to `b` by their clock fields as written. libical's own subtraction goes
// through the system's time_t, which it cannot use for dates before 1902.
long long WallSeconds(const icaltimetype& a, const icaltimetype& b) {
    auto seconds = [](const icaltimetype& t) {
        return DayNumber(t) * kSecondsPerDay +
               (t.is_date ? 0 : t.hour * 3600LL + t.minute * 60LL + t.second);
    };
    return seconds(b) - seconds(a);
}

// How long each occurrence of the event lasts: its DURATION, or from DTSTART to DTEND, or 0.
long long EventSeconds(icalcomponent* event, const icaltimetype& dtstart) {
    // DURATION is asked for first and wins over DTEND. From DTSTART 20261224 to DTEND 20261227 the
    // answer is 259200. An end before the start gives a negative number, which cover treats like
    // 0.
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        return icaldurationtype_as_int(icalproperty_get_duration(p));
    }
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        return WallSeconds(dtstart, icalproperty_get_dtend(p));
    }
    return 0;
}

// The parser takes any digits for a date: 20261301 reads as month 13.
bool IsRealTime(const icaltimetype& t) {
    // The month is checked before it is passed to icaltime_days_in_month. The year goes with it
    // for February: 20260229 is refused, 20280229 is accepted. A null time has month 0 and fails
    // here too.
    if (t.month < 1 || t.month > 12 || t.day < 1 ||
        t.day > icaltime_days_in_month(t.month, t.year)) {
        return false;
    }
    return t.is_date || (t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
                         t.second >= 0 && t.second <= 60);  // 60: a leap second
}

std::string Shown(const icaltimetype& t) {
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    std::string shown = text;
    if (!t.is_date) {
        std::snprintf(text, sizeof text, "T%02d:%02d:%02d", t.hour, t.minute, t.second);
        shown += text;
    }
    return shown;
}

// Reads the events of the file into dates.
class Reader {
public:
    Reader(const std::string& text, CivilDate first, CivilDate last)
        : m_lines(UnfoldedLines(text)), m_first(first), m_last(last) {
        // These lines are matched to libical's events by position alone: the n-th BEGIN:VEVENT
        // belongs to the n-th event that Read meets.
        for (const SourceLine& l : m_lines) {
            if (Upper(l.text) == "BEGIN:VEVENT") {
                m_eventLines.push_back(l.line);
            }
        }
    }

    // On failure `holidays` may already hold a count of events, so the caller passes an object
    // that it can throw away.
    bool Read(icalcomponent* root, HolidayDates& holidays, ICalendarError& error) {
        std::vector<icalcomponent*> calendars;
        if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
            calendars.push_back(root);
        } else if (icalcomponent_isa(root) == ICAL_XROOT_COMPONENT) {
            // libical wraps the text in an XROOT when it finds several components at the top
            // level; each of them must be a calendar.
            for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT);
                 c != nullptr; c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
                if (icalcomponent_isa(c) != ICAL_VCALENDAR_COMPONENT) {
                    return Refuse(error,
                                  std::string("BEGIN:") +
                                      icalcomponent_kind_to_string(icalcomponent_isa(c)) +
                                      " outside a VCALENDAR",
                                  0);
                }
                calendars.push_back(c);
            }
        } else {
            return Refuse(error,
                          std::string("the file holds a ") +
                              icalcomponent_kind_to_string(icalcomponent_isa(root)) +
                              ", not a VCALENDAR",
                          m_lines.empty() ? 0 : m_lines.front().line);
        }
        for (icalcomponent* calendar : calendars) {
            for (icalcomponent* event =
                     icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT);
                 event != nullptr;
                 event = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
                const int line =
                    m_eventIndex < m_eventLines.size() ? m_eventLines[m_eventIndex] : 0;
                // Counted before the event is read, so that cancelled events, which readEvent
                // leaves early, keep the index in step with m_eventLines.
                ++m_eventIndex;
                ++holidays.events;
                if (!readEvent(event, line, error)) {
                    return false;
                }
            }
        }
        for (const auto& [date, summary] : m_dates) {
            holidays.dates.push_back(
                {COleDateTime(date.year, date.month, date.day, 0, 0, 0), summary});
        }
        holidays.outsideRange = static_cast<int>(m_outside.size());
        return true;
    }

    static bool Refuse(ICalendarError& error, const std::string& reason, int line) {
        error.reason = reason;
        error.line = line;
        return false;
    }

private:
    bool readEvent(icalcomponent* event, int line, ICalendarError& error) {
        // Comes before the checks below, so a cancelled event does not get the file refused for a
        // missing or impossible date.
        if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
            return true;
        }
        icaltimetype dtstart = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(dtstart)) {
            return Refuse(error, "an event without a start (DTSTART)", line);
        }
        // These checks come before any call of cover, whose date arithmetic could otherwise
        // quietly turn month 13 into January of the next year.
        for (const icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
                                             ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY}) {
            for (icalproperty* p = icalcomponent_get_first_property(event, kind); p != nullptr;
                 p = icalcomponent_get_next_property(event, kind)) {
                const icalvalue* value = icalproperty_get_value(p);
                icaltimetype t = icaltime_null_time();
                if (icalvalue_isa(value) == ICAL_DATETIMEPERIOD_VALUE) {
                    const icaldatetimeperiodtype v = icalvalue_get_datetimeperiod(value);
                    t = icaltime_is_null_time(v.time) ? v.period.start : v.time;
                } else {
                    t = icalvalue_get_datetime(value);
                }
                if (!IsRealTime(t)) {
                    const std::string name = icalproperty_kind_to_string(kind);
                    return Refuse(error, name + " " + Shown(t) + " is no real date and time",
                                  lineOfProperty(name, line));
                }
            }
        }
        const char* summary = icalcomponent_get_summary(event);
        m_summary = summary != nullptr ? summary : "";
        const long long duration = EventSeconds(event, dtstart);
        auto excluded = [&](icaltimetype t) {
            return icalproperty_recurrence_is_excluded(event, &dtstart, &t) != 0;
        };

        // DTSTART is the first occurrence, whether or not the rule yields it.
        if (!excluded(dtstart)) {
            cover(dtstart, duration);
        }
        // A rule may yield DTSTART again. Covering it twice is harmless, since the map and the set
        // keep each date once.
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY)) {
            icalrecur_iterator* it = icalrecur_iterator_new(icalproperty_get_rrule(p), dtstart);
            if (it == nullptr) {
                return Refuse(error,
                              std::string("the event's RRULE cannot be expanded: ") +
                                  icalerror_strerror(icalerrno),
                              line);
            }
            long occurrences = 0;
            bool tooMany = false;
            for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
                 t = icalrecur_iterator_next(it)) {
                // Occurrences come in ascending order, so the first one past the period ends the
                // loop, which also stops a rule without COUNT or UNTIL. Those before m_first are
                // not skipped here: a long one may still reach into the period, and cover cuts it.
                if (Civil(t) > m_last) {
                    break;
                }
                if (++occurrences > kMostOccurrencesPerRule) {
                    tooMany = true;
                    break;
                }
                if (!excluded(t)) {
                    cover(t, duration);
                }
            }
            // Freed before tooMany is looked at, so the iterator is released on the refusing path
            // as well.
            icalrecur_iterator_free(it);
            if (tooMany) {
                return Refuse(error,
                              "the event's RRULE repeats more than " +
                                  std::to_string(kMostOccurrencesPerRule) +
                                  " times before the period ends",
                              line);
            }
        }
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            if (!icaltime_is_null_time(rdate.time)) {
                if (!excluded(rdate.time)) {
                    cover(rdate.time, duration);
                }
                continue;
            }
            // A period of its own: from its start to its end, or for its duration.
            const icalperiodtype& period = rdate.period;
            if (icaltime_is_null_time(period.start) || excluded(period.start)) {
                continue;
            }
            const long long length = icaltime_is_null_time(period.end)
                                         ? icaldurationtype_as_int(period.duration)
                                         : WallSeconds(period.start, period.end);
            cover(period.start, length);
        }
        return true;
    }

    // The line of the first property `name` at or after line `from`.
    int lineOfProperty(const std::string& name, int from) const {
        // The character after the name must be : or ;, so that DTSTART finds
        // "DTSTART;VALUE=DATE:20261224" but no longer name that begins alike. Without a match the
        // event's own line is returned.
        for (const SourceLine& l : m_lines) {
            const std::string upper = Upper(l.text);
            if (l.line >= from && upper.rfind(name, 0) == 0 && upper.size() > name.size() &&
                (upper[name.size()] == ':' || upper[name.size()] == ';')) {
                return l.line;
            }
        }
        return from;
    }

    // Adds the dates of the period that an occurrence from `start` lasting `seconds` covers.
    void cover(icaltimetype start, long long seconds) {
        // Nothing lasts longer than the library's whole range of dates.
        seconds = std::min(seconds, kLongestEventSeconds);
        icaltimetype lastDate = DateOf(start);
        if (start.is_date) {
            // DTEND is exclusive; an all-day event lasts at least its one date.
            const long long days = std::max(1LL, (seconds + kSecondsPerDay - 1) / kSecondsPerDay);
            // Rounded up to whole days: 259200 seconds from 24 December make 3 days, so the last
            // date is 2 days on, the 26th. A length of 0 gives 1 day and a step of 0.
            icaltime_adjust(&lastDate, static_cast<int>(days - 1), 0, 0, 0);
        } else if (seconds > 0) {
            icaltimetype end = start;
            // Whole days and the rest are passed apart, because a long event's seconds would not
            // fit an int.
            icaltime_adjust(&end, static_cast<int>(seconds / kSecondsPerDay), 0, 0,
                            static_cast<int>(seconds % kSecondsPerDay));
            lastDate = DateOf(end);
            // 24 December 22:00 plus 7200 seconds ends on the 25th at 00:00, so the last date goes
            // back to the 24th. As the length is positive, the step back cannot go before the
            // start's date.
            if (end.hour == 0 && end.minute == 0 && end.second == 0) {
                icaltime_adjust(&lastDate, -1, 0, 0, 0);  // ends as the date begins
            }
        }
        icaltimetype day = DateOf(start);
        // Starts at the period's edge instead of walking there day by day. An occurrence that
        // ended earlier leaves `until` before `day`, and the loop does nothing.
        if (Civil(day) < m_first) {
            day = IcalDate(m_first);
        }
        const CivilDate until = std::min(Civil(lastDate), m_last);
        for (; Civil(day) <= until; icaltime_adjust(&day, 1, 0, 0, 0)) {
            const CivilDate c = Civil(day);
            // Sorted out before Read builds a COleDateTime, which these years would not fit.
            if (c.year < kOleDateFirstYear || c.year > kOleDateLastYear) {
                m_outside.insert(c);
            } else {
                m_dates.emplace(c, m_summary);  // the first event's summary stays
            }
        }
    }

    std::vector<SourceLine> m_lines;
    std::vector<int> m_eventLines;  // the line of each BEGIN:VEVENT, in file order
    size_t m_eventIndex = 0;
    CivilDate m_first;
    CivilDate m_last;
    std::string m_summary;  // of the event being read
    std::map<CivilDate, std::string> m_dates;
    std::set<CivilDate> m_outside;
};

}  // namespace

bool ReadHolidayDates(const std::string& text, CivilDate first, CivilDate last,
                      HolidayDates& holidays, ICalendarError& error) {
    // Must come before the parse: with fatal errors on, libical aborts the process on an error
    // instead of reporting it.
    icalerror_set_errors_are_fatal(0);
    Reader reader(text, first, last);
    IcalComponent root(icalparser_parse_string(text.c_str()));
    if (!root) {
        const std::vector<SourceLine> lines = UnfoldedLines(text);
        bool begins = false;
        for (const SourceLine& l : lines) {
            begins = begins || Upper(l.text) == "BEGIN:VCALENDAR";
        }
        if (!begins) {
            return Reader::Refuse(error, "no iCalendar object in it (no BEGIN:VCALENDAR)", 0);
        }
        return Reader::Refuse(error, "the file ends inside a component (an END line is missing)",
                              lines.empty() ? 0 : lines.back().line);
    }
    // The parser drops a bad property and carries on, so a tree alone does not mean that the whole
    // file was read.
    if (const char* parseError = FirstParserError(root.get())) {
        return Reader::Refuse(error, parseError, LineQuotedBy(UnfoldedLines(text), parseError));
    }
    // Filled apart and moved over only on success, which leaves the caller's `holidays` untouched
    // when an event is refused.
    HolidayDates read;
    if (!reader.Read(root.get(), read, error)) {
        return false;
    }
    holidays = std::move(read);
    return true;
}

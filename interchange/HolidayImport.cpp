#include "interchange/HolidayImport.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "interchange/CivilDate.h"
#include "interchange/ICalendarSource.h"
#include "interchange/ICalendarText.h"
#include "interchange/ImportWork.h"
#include "interchange/RuleExpansion.h"
#include "platform/DateConstants.h"

namespace workcal {

namespace {

constexpr long long kLongestEventSeconds = 4000000LL * kSecondsPerDay;
// Copying an event's name to a date it covers costs a step per this many bytes, beyond the
// step of the date itself (a name of a megabyte on many dates would fill the memory).
constexpr double kSummaryBytesPerStep = 32;

long long SecondOfDay(const icaltimetype& t) {
    return t.is_date ? 0 : t.hour * 3600LL + t.minute * 60LL + t.second;
}

// The seconds from `a` to `b` by their fields as written. libical's own subtraction goes
// through the system's time_t, which it cannot use for dates before 1902.
long long WallSeconds(const icaltimetype& a, const icaltimetype& b) {
    return (DayNumberOf(b) - DayNumberOf(a)) * kSecondsPerDay + SecondOfDay(b) - SecondOfDay(a);
}

// libical's icaldurationtype_as_int overflows its int beyond 68 years.
long long DurationSeconds(const icaldurationtype& d) {
    const long long seconds =
        ((static_cast<long long>(d.weeks) * 7 + d.days) * 24 + d.hours) * 3600LL +
        d.minutes * 60LL + d.seconds;
    return d.is_neg ? -seconds : seconds;
}

// How long each occurrence of the event lasts: its DURATION, or from DTSTART to DTEND, or 0.
long long EventSeconds(icalcomponent* event, const icaltimetype& dtstart) {
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        return DurationSeconds(icalproperty_get_duration(p));
    }
    if (icalproperty* p = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        return WallSeconds(dtstart, icalproperty_get_dtend(p));
    }
    return 0;
}

// The parser takes any digits for a date: 20261301 reads as month 13, 17000229 as a day that
// the Gregorian calendar does not have.
bool IsRealTime(const icaltimetype& t) {
    if (t.day < 1 || t.day > civil::DaysInMonth(t.year, t.month)) {
        return false;
    }
    return t.is_date || (t.hour >= 0 && t.hour <= 23 && t.minute >= 0 && t.minute <= 59 &&
                         t.second >= 0 && t.second <= 60);  // 60: a leap second
}

constexpr long long kDay = kSecondsPerDay;

long long FloorDays(long long seconds) {
    return seconds / kDay - (seconds % kDay < 0 ? 1 : 0);
}

// Seconds since 1970 on the clock a time's fields are written on.
long long WallOf(const icaltimetype& t) {
    return DayNumberOf(t) * kDay + SecondOfDay(t);
}

// The time of `wall` (seconds since 1970 on the clocks of `zone`) as fields of that zone.
icaltimetype TimeAt(long long wall, const icaltimezone* zone) {
    const civil::Fields f = civil::FromDayNumber(FloorDays(wall));
    const long long second = wall - FloorDays(wall) * kDay;
    icaltimetype t = icaltime_null_time();
    t.year = static_cast<int>(f.year);
    t.month = f.month;
    t.day = f.day;
    t.hour = static_cast<int>(second / 3600);
    t.minute = static_cast<int>(second / 60 % 60);
    t.second = static_cast<int>(second % 60);
    t.zone = zone;
    return t;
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

// The date-times that the value of a DTSTART, DTEND, RDATE or EXDATE holds (a period: its
// start, and its end when it has one); false when the value is of a kind that the property
// may not hold (a period is for RDATE only).
bool TimesOf(icalproperty* p, std::vector<icaltimetype>& times) {
    const icalvalue* value = icalproperty_get_value(p);
    if (value == nullptr) {
        return false;
    }
    switch (icalvalue_isa(value)) {
        case ICAL_DATE_VALUE:
        case ICAL_DATETIME_VALUE:
            times.push_back(icalvalue_get_datetime(value));
            return true;
        case ICAL_PERIOD_VALUE:
        case ICAL_DATETIMEPERIOD_VALUE: {
            if (icalproperty_isa(p) != ICAL_RDATE_PROPERTY) {
                return false;
            }
            const icaldatetimeperiodtype rdate = icalproperty_get_rdate(p);
            if (!icaltime_is_null_time(rdate.time)) {
                times.push_back(rdate.time);
                return true;
            }
            times.push_back(rdate.period.start);
            if (!icaltime_is_null_time(rdate.period.end)) {
                times.push_back(rdate.period.end);
            }
            return true;
        }
        default:
            return false;
    }
}

// The first error the parser left in the tree (as X-LIC-ERROR properties), if any; walked
// without recursion, however deep the components nest.
const char* FirstParserError(icalcomponent* root) {
    std::vector<icalcomponent*> pending{root};
    while (!pending.empty()) {
        icalcomponent* component = pending.back();
        pending.pop_back();
        if (icalproperty* p =
                icalcomponent_get_first_property(component, ICAL_XLICERROR_PROPERTY)) {
            const char* text = icalproperty_get_xlicerror(p);
            return text != nullptr ? text : "unknown parse error";
        }
        std::vector<icalcomponent*> children;
        for (icalcomponent* c = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
             c != nullptr; c = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
            children.push_back(c);
        }
        pending.insert(pending.end(), children.rbegin(), children.rend());  // file order
    }
    return nullptr;
}

// The occurrences an event's EXDATEs and EXRULEs take out.
class Exclusions {
public:
    void Add(const icaltimetype& t) {
        if (t.is_date) {
            m_dates.insert(DayNumberOf(t));
        } else {
            m_moments.insert({DayNumberOf(t), SecondOfDay(t)});
        }
    }

    // As libical compares them: a date takes out every occurrence on it, a date-time the
    // occurrence at that moment (never an all-day one).
    bool Contains(const icaltimetype& occurrence) const {
        const long long day = DayNumberOf(occurrence);
        return m_dates.count(day) > 0 ||
               (!occurrence.is_date && m_moments.count({day, SecondOfDay(occurrence)}) > 0);
    }

private:
    std::set<long long> m_dates;
    std::set<std::pair<long long, long long>> m_moments;  // day number, second of the day
};

// Reads the events of the file into dates.
class Reader {
public:
    Reader(const std::vector<SourceLine>& lines, const ComponentOutline& outline, CivilDate first,
           CivilDate last, long long workLimit, const ImportClock& clock)
        : m_clock(clock),
          m_lines(lines),
          m_outline(outline),
          m_first(first),
          m_last(last),
          m_firstDay(civil::DayNumber(first.year, first.month, first.day)),
          m_lastDay(civil::DayNumber(last.year, last.month, last.day)),
          m_work(workLimit) {}

    bool Read(icalcomponent* root, HolidayDates& holidays, ICalendarError& error) {
        std::vector<icalcomponent*> calendars;
        const icalcomponent_kind kind = icalcomponent_isa(root);
        if (kind == ICAL_VCALENDAR_COMPONENT) {
            calendars.push_back(root);
        } else if (kind == ICAL_XROOT_COMPONENT) {
            m_outlineMatches =
                m_outline.components.size() ==
                static_cast<size_t>(icalcomponent_count_components(root, ICAL_ANY_COMPONENT));
            size_t index = 0;
            for (icalcomponent* c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT);
                 c != nullptr;
                 c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT), ++index) {
                if (icalcomponent_isa(c) != ICAL_VCALENDAR_COMPONENT) {
                    return Refuse(error, "BEGIN:" + nameOf(c, index) + " outside a VCALENDAR",
                                  topLevelLine(index));
                }
                calendars.push_back(c);
            }
        } else {
            m_outlineMatches = m_outline.components.size() == 1;
            return Refuse(error, "the file holds a " + nameOf(root, 0) + ", not a VCALENDAR",
                          topLevelLine(0));
        }
        m_outlineMatches = m_outline.components.size() == calendars.size();
        struct Event {
            icalcomponent* component;
            int line;  // of its BEGIN:VEVENT, 0 when not known
        };
        std::vector<Event> events;
        for (size_t c = 0; c < calendars.size(); ++c) {
            const std::vector<int>* eventLines =
                m_outlineMatches ? &m_outline.components[c].eventLines : nullptr;
            size_t index = 0;
            for (icalcomponent* event =
                     icalcomponent_get_first_component(calendars[c], ICAL_VEVENT_COMPONENT);
                 event != nullptr;
                 event = icalcomponent_get_next_component(calendars[c], ICAL_VEVENT_COMPONENT),
                                ++index) {
                const int line =
                    eventLines != nullptr && index < eventLines->size() ? (*eventLines)[index] : 0;
                events.push_back({event, line});
            }
        }
        // Every event is checked, and the work of every rule counted, before any is expanded.
        for (const Event& e : events) {
            if (!checkEvent(e.component, e.line, error)) {
                return false;
            }
        }
        for (const Event& e : events) {
            ++holidays.events;
            if (!readEvent(e.component, e.line, error)) {
                return false;
            }
        }
        holidays.dates.reserve(m_dates.size());
        for (const auto& [day, summary] : m_dates) {
            const civil::Fields f = civil::FromDayNumber(day);
            HolidayDate date;
            date.date = COleDateTime(static_cast<int>(f.year), f.month, f.day, 0, 0, 0);
            date.summary = m_summaries[summary];
            if (const auto part = m_parts.find(day); part != m_parts.end()) {
                date.allDay = part->second.allDay;
                date.times = Joined(std::move(part->second.times));
            }
            holidays.dates.push_back(std::move(date));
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
    // What the file calls its `index`th component at the top, `component`.
    std::string nameOf(icalcomponent* component, size_t index) const {
        if (m_outlineMatches && !m_outline.components[index].name.empty()) {
            return ShortName(m_outline.components[index].name);
        }
        const char* name = icalcomponent_kind_to_string(icalcomponent_isa(component));
        return name != nullptr ? name : "component libical has no name for";
    }

    int topLevelLine(size_t index) const {
        return m_outlineMatches ? m_outline.components[index].line : 0;
    }

    // Refuses an event that has no start or a time that is no real one, or a rule that cannot
    // be expanded, and takes the work of its rules.
    bool checkEvent(icalcomponent* event, int line, ICalendarError& error) {
        if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
            return true;
        }
        const icaltimetype dtstart = icalcomponent_get_dtstart(event);
        if (icaltime_is_null_time(dtstart)) {
            return Refuse(error, "an event without a start (DTSTART)", line);
        }
        if (!checkTimes(event, line, error)) {
            return false;
        }
        for (const icalproperty_kind kind : {ICAL_EXRULE_PROPERTY, ICAL_RRULE_PROPERTY}) {
            const std::string name = icalproperty_kind_to_string(kind);
            int nth = 0;
            for (icalproperty* p = icalcomponent_get_first_property(event, kind); p != nullptr;
                 p = icalcomponent_get_next_property(event, kind), ++nth) {
                m_plans.push_back(PlanRule(RuleOf(p), dtstart, m_last, m_zones, m_work));
                const RulePlan& plan = m_plans.back();
                if (plan.beyondWork) {
                    return beyondWork(error, lineOfProperty(name, line, nth));
                }
                if (!plan.expandable) {
                    return Refuse(error,
                                  "the event's " + name + " cannot be expanded: " + plan.reason,
                                  lineOfProperty(name, line, nth));
                }
                if (!m_work.Take(plan.steps)) {
                    return beyondWork(error, lineOfProperty(name, line, nth));
                }
            }
        }
        return true;
    }

    static icalrecurrencetype RuleOf(icalproperty* p) {
        return icalproperty_isa(p) == ICAL_EXRULE_PROPERTY ? icalproperty_get_exrule(p)
                                                           : icalproperty_get_rrule(p);
    }

    bool readEvent(icalcomponent* event, int line, ICalendarError& error) {
        if (icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED) {
            return true;
        }
        const icaltimetype dtstart = icalcomponent_get_dtstart(event);
        const char* summary = icalcomponent_get_summary(event);
        m_summaries.emplace_back(summary != nullptr ? summary : "");
        const long long duration = EventSeconds(event, dtstart);

        Exclusions excluded;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(event, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype t = icalproperty_get_datetime_with_component(p, event);
            if (!m_work.Take(1 + m_zones.StepsToRead(t, dtstart))) {
                return beyondWork(error, line);
            }
            excluded.Add(InZoneOf(t, dtstart));
        }
        int nth = 0;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_EXRULE_PROPERTY);
             p != nullptr;
             p = icalcomponent_get_next_property(event, ICAL_EXRULE_PROPERTY), ++nth) {
            if (!expand(icalproperty_get_exrule(p), "EXRULE", line, nth, error,
                        [&](const icaltimetype& t) {
                            excluded.Add(t);
                            return true;
                        })) {
                return false;
            }
        }

        // DTSTART is the first occurrence, whether or not the rule yields it.
        if (!excluded.Contains(dtstart) && !cover(dtstart, duration)) {
            return beyondWork(error, line);
        }
        nth = 0;
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY), ++nth) {
            if (!expand(icalproperty_get_rrule(p), "RRULE", line, nth, error,
                        [&](const icaltimetype& t) {
                            // An occurrence comes in DTSTART's fields, on DTSTART's clock.
                            icaltimetype occurrence = t;
                            occurrence.zone = dtstart.zone;
                            return excluded.Contains(t) || cover(occurrence, duration);
                        })) {
                return false;
            }
        }
        for (icalproperty* p = icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY);
             p != nullptr; p = icalcomponent_get_next_property(event, ICAL_RDATE_PROPERTY)) {
            if (!m_work.Take(1) || !coverRdate(icalproperty_get_rdate(p), duration, excluded)) {
                return beyondWork(error, line);
            }
        }
        return true;
    }

    // Refuses the event when a DTSTART, DTEND, RDATE or EXDATE is no real date and time.
    bool checkTimes(icalcomponent* event, int line, ICalendarError& error) const {
        for (const icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
                                             ICAL_RDATE_PROPERTY, ICAL_EXDATE_PROPERTY}) {
            const std::string name = icalproperty_kind_to_string(kind);
            for (icalproperty* p = icalcomponent_get_first_property(event, kind); p != nullptr;
                 p = icalcomponent_get_next_property(event, kind)) {
                std::vector<icaltimetype> times;
                if (!TimesOf(p, times)) {
                    const icalvalue* value = icalproperty_get_value(p);
                    const char* valueKind =
                        value != nullptr ? icalvalue_kind_to_string(icalvalue_isa(value)) : "";
                    return Refuse(error,
                                  name + " holds a " + (valueKind != nullptr ? valueKind : "") +
                                      " value, which it may not hold",
                                  lineOfProperty(name, line));
                }
                for (const icaltimetype& t : times) {
                    if (!IsRealTime(t)) {
                        return Refuse(error, name + " " + Shown(t) + " is no real date and time",
                                      lineOfProperty(name, line));
                    }
                }
            }
        }
        return true;
    }

    // Expands the `nth` RRULE or EXRULE of the event by the next of the plans that checkEvent
    // made; false with `error` set when it cannot be.
    template <typename Visit>
    bool expand(const icalrecurrencetype& rule, const char* name, int line, int nth,
                ICalendarError& error, Visit&& visit) {
        std::string reason;
        const RuleOutcome outcome = ExpandRule(rule, m_plans[m_nextPlan++], m_work, visit, reason);
        switch (outcome) {
            case RuleOutcome::expanded:
                return true;
            case RuleOutcome::refused:
                return Refuse(error,
                              std::string("the event's ") + name + " cannot be expanded: " + reason,
                              lineOfProperty(name, line, nth));
            case RuleOutcome::stopped:  // only a covered date stops it: the work ran out
            case RuleOutcome::beyondWork:
                break;
        }
        return beyondWork(error, lineOfProperty(name, line, nth));
    }

    bool beyondWork(ICalendarError& error, int line) const {
        return Refuse(error,
                      "the events would take more than " + std::to_string(m_work.Limit()) +
                          " steps to expand within the period (a step: a date an event covers, "
                          "a time a rule is checked at, a year of a time zone's rules), more "
                          "than the import does for one file",
                      line);
    }

    // An RDATE: a start like DTSTART's, lasting as long, or a period of its own (from its start
    // to its end, or for its duration). False when the work runs out.
    bool coverRdate(const icaldatetimeperiodtype& rdate, long long duration,
                    const Exclusions& excluded) {
        if (!icaltime_is_null_time(rdate.time)) {
            return excluded.Contains(rdate.time) || cover(rdate.time, duration);
        }
        const icalperiodtype& period = rdate.period;
        if (icaltime_is_null_time(period.start) || excluded.Contains(period.start)) {
            return true;
        }
        const long long length = icaltime_is_null_time(period.end)
                                     ? DurationSeconds(period.duration)
                                     : WallSeconds(period.start, period.end);
        return cover(period.start, length);
    }

    int lineOfProperty(const std::string& name, int from, int nth = 0) const {
        return LineOfProperty(m_lines, name, from, nth);
    }

    // The wall-clock times [*from, *to) of the calendar's clock that a timed occurrence from
    // `start` (in its own zone, or floating) lasting `seconds` of its clock covers. False when
    // the work of reading it in another zone runs out.
    bool onCalendarClock(const icaltimetype& start, long long seconds, long long* from,
                         long long* to) {
        const long long wall = WallOf(start);
        *from = wall;
        *to = wall + std::max(0LL, seconds);
        const bool utc = start.zone != nullptr && icaltime_is_utc(start);
        const bool inRange = start.year >= kOleDateFirstYear && start.year <= kOleDateLastYear;
        if (start.zone == nullptr || !inRange || (!m_clock.zone && !utc)) {
            return true;  // floating, or kept on its own clock
        }
        // The event's instants.
        long long instants[2] = {*from, *to};
        if (!utc) {
            icaltimetype inUtc = icaltime_null_time();
            inUtc.zone = icaltimezone_get_utc_timezone();
            for (long long& instant : instants) {
                const icaltimetype t = TimeAt(instant, start.zone);
                if (!m_work.Take(m_zones.StepsToRead(t, inUtc))) {
                    return false;
                }
                instant = WallOf(InZoneOf(t, inUtc));
            }
        }
        for (long long& instant : instants) {
            instant = WallClockOf(m_clock, instant);
        }
        *from = instants[0];
        *to = std::max(instants[0], instants[1]);
        return true;
    }

    // Adds the dates of the period that an occurrence from `start` lasting `seconds` covers,
    // and the times of them that a timed one covers. False when the work runs out.
    bool cover(const icaltimetype& start, long long seconds) {
        // Nothing lasts longer than the library's whole range of dates.
        seconds = std::min(seconds, kLongestEventSeconds);
        long long firstDay = DayNumberOf(start);
        long long lastDay = firstDay;
        long long from = 0;
        long long to = 0;
        if (start.is_date) {
            // DTEND is exclusive; an all-day event lasts at least its one date.
            lastDay += std::max(1LL, (seconds + kSecondsPerDay - 1) / kSecondsPerDay) - 1;
        } else {
            if (!onCalendarClock(start, seconds, &from, &to)) {
                return false;
            }
            firstDay = FloorDays(from);
            lastDay = to > from ? FloorDays(to - 1) : firstDay;  // an end at 00:00 stays out
        }
        const size_t summary = m_summaries.size() - 1;
        const double copySteps =
            static_cast<double>(m_summaries[summary].size()) / kSummaryBytesPerStep;
        for (long long day = std::max(firstDay, m_firstDay), until = std::min(lastDay, m_lastDay);
             day <= until; ++day) {
            const civil::Fields f = civil::FromDayNumber(day);
            if (f.year < kOleDateFirstYear || f.year > kOleDateLastYear) {
                if (!m_work.Take(1)) {
                    return false;
                }
                m_outside.insert(day);
            } else {
                if (m_dates.count(day) == 0) {
                    if (!m_work.Take(1 + copySteps)) {
                        return false;
                    }
                    m_dates.emplace(day, summary);  // the first event's summary stays
                } else if (!m_work.Take(1)) {
                    return false;
                }
                DayParts& parts = m_parts[day];
                if (start.is_date) {
                    parts.allDay = true;
                } else if (to > from) {
                    const long long dayStart = day * kDay;
                    parts.times.emplace_back(
                        static_cast<int>(std::max(from, dayStart) - dayStart),
                        static_cast<int>(std::min(to, dayStart + kDay) - dayStart));
                }
            }
        }
        return true;
    }

    // What the events cover of a date.
    struct DayParts {
        bool allDay = false;
        std::vector<std::pair<int, int>> times;
    };
    static std::vector<std::pair<int, int>> Joined(std::vector<std::pair<int, int>> times) {
        std::sort(times.begin(), times.end());
        std::vector<std::pair<int, int>> joined;
        for (const auto& t : times) {
            if (!joined.empty() && t.first <= joined.back().second) {
                joined.back().second = std::max(joined.back().second, t.second);
            } else {
                joined.push_back(t);
            }
        }
        return joined;
    }

    const ImportClock& m_clock;
    const std::vector<SourceLine>& m_lines;
    const ComponentOutline& m_outline;
    bool m_outlineMatches = false;  // its components are libical's top-level ones, one for one
    CivilDate m_first;
    CivilDate m_last;
    long long m_firstDay;  // day numbers of the period's ends
    long long m_lastDay;
    ImportWork m_work;
    ZoneWork m_zones;
    std::vector<RulePlan> m_plans;  // of every rule, EXRULEs then RRULEs of each event in turn
    size_t m_nextPlan = 0;          // the plan of the next rule readEvent expands
    std::vector<std::string> m_summaries;   // of the events read, the last one's being read
    std::map<long long, size_t> m_dates;    // day number: the summary of the first event on it
    std::map<long long, DayParts> m_parts;  // day number: what the events cover of it
    std::set<long long> m_outside;
};

}  // namespace

bool ReadHolidayDates(const std::string& text, CivilDate first, CivilDate last,
                      HolidayDates& holidays, ICalendarError& error, long long workLimit,
                      const ImportClock& clock) {
    icalerror_set_errors_are_fatal(0);
    const std::vector<SourceLine> lines = UnfoldedLines(text);
    // libical reads a text only up to a NUL, and would leave the rest of the file out.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) {
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + nul, '\n'));
        return Reader::Refuse(error, "a NUL character (byte 0), which iCalendar text cannot hold",
                              line);
    }
    const ComponentOutline outline = OutlineOf(lines);
    const std::string unclosed = outline.unclosedLine == 0
                                     ? ""
                                     : " for the BEGIN:" + ShortName(outline.unclosedName) +
                                           " of line " + std::to_string(outline.unclosedLine);
    const int lastLine = lines.empty() ? 0 : lines.back().line;
    IcalComponent root(icalparser_parse_string(text.c_str()));
    if (!root) {
        if (std::none_of(outline.components.begin(), outline.components.end(),
                         [](const ComponentOutline::TopLevel& c) { return c.isCalendar; })) {
            return Reader::Refuse(error, "no iCalendar object in it (no BEGIN:VCALENDAR)", 0);
        }
        return Reader::Refuse(
            error, "the file ends inside a component (an END line is missing" + unclosed + ")",
            lastLine);
    }
    if (const char* parseError = FirstParserError(root.get())) {
        return Reader::Refuse(error, parseError, LineQuotedBy(lines, parseError));
    }
    // libical hands back the components it finished and leaves out one the file ends in.
    if (outline.unclosedLine != 0) {
        return Reader::Refuse(
            error, "the file ends inside a component (an END line is missing" + unclosed + ")",
            lastLine);
    }
    HolidayDates read;
    Reader reader(lines, outline, first, last, workLimit, clock);
    if (!reader.Read(root.get(), read, error)) {
        return false;
    }
    holidays = std::move(read);
    return true;
}

}  // namespace workcal

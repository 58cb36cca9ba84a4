// The crew options that times, hours, finish, next and export share: --with CALENDAR (given as
// often as there are calendars to add; the command's CALENDAR is the crew's first) and
// --at-least K (how many of them must work at once; all of them unless given).
#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/Options.h"
#include "host/Session.h"
#include "service/Crew.h"

// The usage of the two options, for a command's synopsis.
#define WORKCAL_CREW_USAGE "[--with CALENDAR]... [--at-least K]"
// What they do, for a command's help.
#define WORKCAL_CREW_HELP                                                                     \
    "  --with CALENDAR  also this calendar (an id or a name; give it once for each): the\n"   \
    "                   answer is for the time in which the calendars work together\n"        \
    "  --at-least K     in which at least K of them work (1 to their number; default: all)\n" \
    "                   e.g. Machine --with Operator: when both work; Ann --with Bob\n"       \
    "                   --with Cem --at-least 2: when two or three of them work\n"

namespace workcal {

// `valued` (a command's options that take a value) with the crew's two.
std::set<std::string> WithCrewOptions(std::set<std::string> valued);
// The options that may be given more than once: --with.
const std::set<std::string>& CrewRepeatable();

// The calendars a command is asked about: the command's CALENDAR alone, or a crew.
class CrewChoice {
public:
    // Reads --with and --at-least: a usage error for a K that is no whole number, below 1 or
    // above the number of calendars named. Nothing is looked up yet.
    explicit CrewChoice(const Options& options);

    // More than one calendar was named.
    bool IsCrew() const { return !m_with.empty(); }
    // Looks the calendars up in the project (`first` is the command's CALENDAR); a calendar
    // named twice (by its id or its name) is a usage error.
    void Resolve(LoadedProject& project, const std::string& first);

    const std::vector<int>& Ids() const { return m_ids; }
    int AtLeast() const { return m_atLeast; }
    CCrew Crew(const CCalendar& set) const { return CCrew(set, m_ids, m_atLeast); }
    // The crew's name: its calendars' names joined by " + ", and "(at least K of N)" when not
    // all of them must work: "Assembly + Maintenance", "Ann + Bob + Cem (at least 2 of 3)".
    std::string Name(const CCalendar& set) const;

private:
    std::vector<std::string> m_with;
    std::vector<int> m_ids;
    int m_atLeast;
};

// What a command answers for: its CALENDAR alone, or the crew of it and the --with calendars,
// with the queries it asks (those of CCalendar, without the id). Moments are read and written on
// the clock of ClockCalendar(): the calendar's, or the crew's first calendar's.
class AskedCalendars {
public:
    // Looks the calendars up; a crew that cannot be asked (calendars with time zones and
    // without) fails with its reason.
    AskedCalendars(LoadedProject& project, const std::string& first, CrewChoice& choice);

    int ClockCalendar() const { return m_id; }
    // "the calendar", or "the crew Machine + Operator", for messages.
    std::string Who() const;
    // "calendar 7 "Night"", or "the crew "Machine + Operator"", for confirmations.
    std::string What() const;

    // In dates (floating calendars).
    void WalkWorkingIntervals(COleDateTime from, COleDateTime to, CIntervalSink& sink) const;
    void GetWorkingIntervals(COleDateTime from, COleDateTime to,
                             std::vector<WorkingInterval>& intervals) const;
    COleDateTimeSpan GetWorkingTime(COleDateTime from, COleDateTime to) const;
    COleDateTime AddWorkingTime(COleDateTime start, COleDateTimeSpan work) const;
    COleDateTime NextWorkingMoment(COleDateTime t) const;
    std::string ICalendar(COleDateTime from, COleDateTime to, std::time_t stamp) const;

    // In instants (zoned calendars).
    void WalkWorkingIntervals(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                              CInstantSink& sink) const;
    void GetWorkingIntervals(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                             std::vector<InstantInterval>& intervals) const;
    std::chrono::seconds GetWorkingTime(std::chrono::sys_seconds from,
                                        std::chrono::sys_seconds to) const;
    std::optional<std::chrono::sys_seconds> AddWorkingTime(std::chrono::sys_seconds start,
                                                           std::chrono::seconds work) const;
    std::optional<std::chrono::sys_seconds> NextWorkingMoment(std::chrono::sys_seconds t) const;
    std::string ICalendar(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                          std::time_t stamp) const;

private:
    CCalendar& m_set;
    int m_id;                     // the calendar, or the crew's first
    std::optional<CCrew> m_crew;  // none: the calendar alone
    std::string m_name;           // the crew's
};

}  // namespace workcal

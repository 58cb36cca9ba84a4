// A calendar's working time as iCalendar (RFC 5545) text, for calendar programs and booking
// systems.
#pragma once

#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "service/Calendar.h"
#include "service/Crew.h"

namespace workcal {

// The working intervals of calendar `id` from `from` to `to` (those GetWorkingIntervals gives:
// cut to the period, touching ones joined) as a VCALENDAR with one VEVENT each: a UID made of
// the calendar id and the interval's start (so exporting again gives the same UIDs), DTSTART and
// DTEND, DTSTAMP = `stamp` (seconds since 1970 in UTC), SUMMARY = the calendar's name and
// TRANSP:OPAQUE (the time is taken). These are wall-clock intervals: the times are floating
// local times (no TZID, no UTC mark), and the calendar's description says so. UTF-8, lines
// folded and text escaped by libical. Empty for an id that names no calendar of the set.
std::string WorkingTimeAsICalendar(const CCalendar& set, int id, COleDateTime from, COleDateTime to,
                                   std::time_t stamp);

// The UID of the exported interval of calendar `id` that starts at `start`.
std::string WorkingIntervalUid(int id, COleDateTime start);

// The working intervals of calendar `id` between two instants (GetWorkingIntervals in instants).
// For a calendar with a time zone, DTSTART and DTEND are wall-clock times of its zone with its
// TZID, and a VTIMEZONE of that TZID, made from the zone database, states the zone's offset at
// the start and every switch of its clocks from a year before the period to a year after it
// (one observance per switch, DAYLIGHT when the clocks go forward, STANDARD otherwise). A
// moment whose wall-clock time the clocks show twice (in the hour they repeat) is written in
// UTC instead: readers differ on which of the two such a time means (the standard says the
// earlier; libical takes the later). The UID carries the start in UTC, the calendar's
// description names the zone. For a floating calendar, the
// floating form above (the instants taken as its wall-clock seconds).
std::string WorkingTimeAsICalendar(const CCalendar& set, int id, std::chrono::sys_seconds from,
                                   std::chrono::sys_seconds to, std::time_t stamp);

// The UID of the exported interval of zoned calendar `id` that starts at `start`:
// "workcal-7-20270327T210000Z".
std::string WorkingIntervalUid(int id, std::chrono::sys_seconds start);

// The crew's intervals from `from` to `to` (CCrew::GetWorkingIntervals) in the same form: each
// event named `name` (the crew's), with a UID of its own made of the crew's ids in ascending
// order, K and the interval's start ("workcal-crew-3.7.12-k2-20260302T080000"), which no
// calendar's export has and exporting the same crew again gives again. Empty for a crew that
// cannot be asked.
std::string CrewWorkingTimeAsICalendar(const CCrew& crew, const std::string& name,
                                       COleDateTime from, COleDateTime to, std::time_t stamp);
std::string CrewIntervalUid(std::vector<int> ids, int atLeast, COleDateTime start);

// The same between two instants: for a crew of zoned calendars, times of the crew's zone (its
// first calendar's) with its TZID and VTIMEZONE, as for a zoned calendar above, and UIDs with the
// start in UTC ("workcal-crew-3.7-k2-20270327T210000Z"); for a floating crew, the form above.
std::string CrewWorkingTimeAsICalendar(const CCrew& crew, const std::string& name,
                                       std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                                       std::time_t stamp);
std::string CrewIntervalUid(std::vector<int> ids, int atLeast, std::chrono::sys_seconds start);

}  // namespace workcal

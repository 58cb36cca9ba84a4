// A calendar's working time as iCalendar (RFC 5545) text, for calendar programs and booking
// systems.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "service/Calendar.h"
#include "service/Crew.h"

// The working intervals of calendar `id` from `from` to `to` (those GetWorkingIntervals gives:
// cut to the period, touching ones joined) as a VCALENDAR with one VEVENT each: a UID made of
// the calendar id and the interval's start (so exporting again gives the same UIDs), DTSTART and
// DTEND, DTSTAMP = `stamp` (seconds since 1970 in UTC), SUMMARY = the calendar's name and
// TRANSP:OPAQUE (the time is taken). The library has no time zones: the times are floating
// local times (no TZID, no UTC mark), and the calendar's description says so. UTF-8, lines
// folded and text escaped by libical. Empty for an id that names no calendar of the set.
std::string WorkingTimeAsICalendar(const CCalendar& set, int id, COleDateTime from, COleDateTime to,
                                   std::time_t stamp);

// The UID of the exported interval of calendar `id` that starts at `start`.
std::string WorkingIntervalUid(int id, COleDateTime start);

// The crew's intervals from `from` to `to` (CCrew::GetWorkingIntervals) in the same form: each
// event named `name` (the crew's), with a UID of its own made of the crew's ids in ascending
// order, K and the interval's start ("workcal-crew-3.7.12-k2-20260302T080000"), which no
// calendar's export has and exporting the same crew again gives again. Empty for a crew that
// cannot be asked.
std::string CrewWorkingTimeAsICalendar(const CCrew& crew, const std::string& name,
                                       COleDateTime from, COleDateTime to, std::time_t stamp);
std::string CrewIntervalUid(std::vector<int> ids, int atLeast, COleDateTime start);

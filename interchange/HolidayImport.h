// Non-working days from an iCalendar (RFC 5545) file: public holidays as a country or a company
// publishes them, a plant shutdown, and the like.
//
// Every VEVENT of the file (one VCALENDAR or several) gives the dates it covers, within a period
// that the caller gives:
// - an all-day event (DTSTART;VALUE=DATE) covers its dates from DTSTART up to DTEND, which is
//   exclusive (DTSTART 20261224, DTEND 20261227: 24 to 26 December); without DTEND (or DURATION)
//   it covers the one date;
// - a timed event covers every date it touches, from the date of its start to the date of its
//   end; an end at exactly 00:00 does not touch the date it begins, and an event that ends
//   where (or before) it starts touches its start's date. Its times are read on the clock of
//   the calendar they are for (ImportClock): for a calendar with a time zone, an event given in
//   UTC or with a TZID is converted into that zone, and one with floating times is read as
//   written; for a floating calendar, an event with a TZID keeps its own wall-clock times and
//   one in UTC is read in the system's local zone. Each date also gets the part of it the
//   timed events cover, for imports that take only that part out;
// - a recurring event gives each of its occurrences as above: libical expands RRULE (yearly,
//   monthly, weekly, ... with COUNT or UNTIL), RDATE adds dates, date-times and periods (with an
//   end or a duration), and EXDATE and EXRULE take occurrences out, DTSTART's too (a date takes
//   out every occurrence on it, a date-time the one at that moment, read in DTSTART's zone);
//   a rule is expanded from DTSTART to the end of the period (or its UNTIL) over at most 400
//   years;
// - an event with STATUS:CANCELLED covers nothing.
// Days are those of the proleptic Gregorian calendar, in every year (libical's own day
// arithmetic is Julian before 1753); 29 February 1700 is no date. Dates that the library's
// dates cannot hold (before 1 January 100, after 31 December 9999) are skipped and counted.
// A file that libical cannot read whole is refused with the parser's reason and, where it can
// be told, the line; so is a component other than a VCALENDAR at the top of the file, and a
// file whose events would take more than `workLimit` steps to expand (see ImportWork.h: each
// date covered, each time a rule is checked at): kMostImportSteps keeps any file within a few
// seconds, and is far more than a holiday file needs.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/OleDateTime.h"

namespace workcal {

namespace zone {
class TimeZone;
}

// A day of the proleptic Gregorian calendar; any year, so that a period may reach beyond the
// library's dates.
struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
    auto operator<=>(const CivilDate&) const = default;
};

struct HolidayDate {
    COleDateTime date;    // at 00:00
    std::string summary;  // the SUMMARY of the first event that covers it (UTF-8), may be empty
    bool allDay = false;  // an all-day event covers it
    // The times of it that timed events cover: seconds from its 00:00, [from, to) with to at
    // most 86400 (24:00), ascending, overlapping and touching ones joined.
    std::vector<std::pair<int, int>> times;
};

// The clock of the calendar that the dates are for.
struct ImportClock {
    std::shared_ptr<const zone::TimeZone> zone;  // its time zone; null for a floating calendar
};
// What the clock shows at `instant` (seconds since 1970-01-01T00:00:00Z), as seconds since 1970
// on it: the zone's wall-clock time, or for a floating calendar the system's local time.
long long WallClockOf(const ImportClock& clock, long long instant);

struct HolidayDates {
    std::vector<HolidayDate> dates;  // ascending, each date once
    int outsideRange = 0;            // dates of the period the library cannot hold, skipped
    int events = 0;                  // VEVENTs read (a recurring one counts once)
};

struct ICalendarError {
    std::string reason;  // the parser's words, or ours where libical has none
    int line = 0;        // the line of the file it is about (from 1), or 0 when not known
};

constexpr long long kMostImportSteps = 4000000;

// The non-working dates that `text` (an iCalendar file's contents) gives from `first` to `last`
// (both included). False with `error` set, and `holidays` untouched, for a file that cannot be
// read.
bool ReadHolidayDates(const std::string& text, CivilDate first, CivilDate last,
                      HolidayDates& holidays, ICalendarError& error,
                      long long workLimit = kMostImportSteps, const ImportClock& clock = {});

}  // namespace workcal

// How the commands read and write the moments of one calendar.
//
// A floating calendar (one without a time zone) has wall-clock moments, as ever: a moment
// option is a local time (2026-03-02T08:00), and an offset after it is refused, since such a
// calendar's times are no instants. A zoned calendar's moments are instants: a moment given
// with an offset or Z (2027-03-28T01:30+01:00, 2027-03-28T00:30Z) is that instant; one without
// is a wall-clock time of the calendar's zone, where a time the clocks skip is refused with the
// reason and a time they repeat means the earlier. Moments written out for a zoned calendar
// carry their offset (2027-03-28T06:00:00+02:00), or are written in UTC (2027-03-28T04:00:00Z)
// when the command was given --utc, which a floating calendar refuses.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "host/Options.h"
#include "platform/OleDateTime.h"
#include "service/Calendar.h"

namespace workcal {

namespace zone {
class TimeZone;
}

// A moment option as given, before the calendar it is for is known.
struct GivenMoment {
    std::string option;  // "--from"
    std::string text;    // as given
    // Its wall-clock part: as ParseMomentArgument reads it, and as seconds since 1970 on the
    // clock it is read on (9999-12-31T24:00 is the second after the range's last).
    COleDateTime wallClock;
    std::int64_t local = 0;
    std::optional<std::int32_t> offset;  // the offset written after it: seconds east of UTC
};

// "2027-03-28T01:30", "2027-03-28T01:30+01:00", "2027-03-28T00:30Z" (also -03:30, +0530, +05,
// and offsets to the second, +00:53:28); nothing when it is not a moment. An offset follows a
// time of day only, and lies within 18 hours of UTC.
std::optional<GivenMoment> ParseGivenMoment(const std::string& text);

// The value of --NAME as a given moment; a usage error when it is missing or is not one.
GivenMoment GivenMomentOption(const Options& options, const std::string& name);

// "--to T is before --from T" (bad usage): when neither carries an offset, before the calendar is
// known (they are read on one clock, whatever it is); and for the instants they stand for.
void CheckPeriod(const GivenMoment& from, const GivenMoment& to);
void CheckPeriod(const GivenMoment& from, std::chrono::sys_seconds a, const GivenMoment& to,
                 std::chrono::sys_seconds b);

class CalendarClock {
public:
    // The clock of calendar `id` of `set`; `utc` writes instants in UTC (a usage error for a
    // floating calendar).
    CalendarClock(CCalendar& set, int id, bool utc);

    bool Zoned() const { return m_zone != nullptr; }

    // A floating calendar's moment; a usage error when it carries an offset.
    COleDateTime WallClock(const GivenMoment& moment) const;
    // A zoned calendar's instant; a usage error when its wall-clock time does not exist in the
    // zone.
    std::chrono::sys_seconds Instant(const GivenMoment& moment) const;

    // "2027-03-28T06:00:00+02:00", or "2027-03-28T04:00:00Z" in UTC.
    std::string Iso(std::chrono::sys_seconds instant) const;
    // The clock's reading of `instant`: seconds since 1970 on the zone's clocks (on UTC's with
    // --utc) and the offset it is written with, "+02:00" or "Z".
    std::int64_t Local(std::chrono::sys_seconds instant) const;
    std::string OffsetText(std::chrono::sys_seconds instant) const;

private:
    CCalendar& m_set;
    int m_id;
    std::shared_ptr<const zone::TimeZone> m_zone;  // null: floating
    bool m_utc;
};

// "+02:00", "-03:30", "+00:53:28"; "Z" for UTC itself when `zulu`.
std::string OffsetText(std::int32_t seconds, bool zulu);
// "2027-03-28T06:00:00" for seconds since 1970 on some clock.
std::string IsoLocal(std::int64_t local);

}  // namespace workcal

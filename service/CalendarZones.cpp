// The calendars' time zones, and the conversions between instants and a calendar's wall-clock
// time.
#include <cstdio>

#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"
#include "service/Calendar.h"
#include "service/ZonedIndex.h"

namespace workcal {

namespace {

// Instants this far beyond the range of dates are taken as its ends when the zone is asked
// about them: every offset is within a day of UTC, so their wall-clock times lie outside the
// range either way.
constexpr std::int64_t kFarBefore = kFirstEpochSecond - 2 * kSecondsPerDay;
// Two days leave a margin over the largest offset: from kFarAfter, an offset of a whole day
// backwards still ends a day past the last second.
constexpr std::int64_t kFarAfter = kLastEpochSecond + 2 * kSecondsPerDay;

std::int64_t Seconds(std::chrono::sys_seconds t) {
    return t.time_since_epoch().count();
}

// Serves both directions: UtcOffsetAt() passes it an instant, LocalInstantsOf() a wall-clock
// count.
std::int64_t Clamped(std::int64_t instant) {
    return instant < kFarBefore ? kFarBefore : instant > kFarAfter ? kFarAfter : instant;
}

// "2027-03-28 02:30:00" for a wall-clock time of the range; the bare count outside it.
std::string LocalText(std::int64_t local) {
    // One second past the end is still written as a date, because InstantOf() below describes the
    // start of a gap as a last second plus one.
    if (local < kFirstEpochSecond || local > kLastEpochSecond + 1) {
        return std::to_string(local) + " s";
    }
    const civil::YearMonthDay date = civil::CivilOf(DayNumberOfEpochSeconds(local));
    // The second of the day is split into its fields below: 9000 gives 9000 / 3600 = 2 hours, 150
    // % 60 = 30 minutes and 0 seconds, "02:30:00".
    const int second = SecondOfDayOfEpochSeconds(local);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", date.year, date.month,
                  date.day, second / 3600, second / 60 % 60, second % 60);
    return text;
}

}  // namespace

// An empty name takes the calendar's zone away. A name that cannot be located leaves the calendar
// as it was, with the reason filled in by Locate(). `reason` may be null.
bool CCalendar::SetCalendarTimeZone(int calendarId, const std::string& zoneName,
                                    std::string* reason) {
    if (liveCalendar(calendarId) == nullptr) {
        if (reason != nullptr) {
            *reason = "there is no calendar with id " + std::to_string(calendarId);
        }
        return false;
    }
    std::shared_ptr<const zone::TimeZone> found;
    if (!zoneName.empty()) {
        found = zone::TimeZone::Locate(zoneName, reason);
        if (!found) {
            return false;
        }
    }
    // For an empty name `found` is still null here, which the other overload takes as "no zone".
    return SetCalendarTimeZone(calendarId, std::move(found));
}

// Null removes the entry instead of being stored, so an entry in m_zones always means a calendar
// with a zone.
bool CCalendar::SetCalendarTimeZone(int calendarId, std::shared_ptr<const zone::TimeZone> zone) {
    if (liveCalendar(calendarId) == nullptr) {
        return false;
    }
    if (zone) {
        m_zones[calendarId] = std::move(zone);
    } else {
        m_zones.erase(calendarId);
    }
    // The stored shifts stay the same, but as wall-clock times they now fall on other instants, so
    // what was derived from the calendar is out of date.
    markCalendarChanged(calendarId);
    return true;
}

// An id that is not live gives null even if m_zones still holds an entry for it. The caller shares
// ownership, so the zone outlives a later change of the calendar's zone.
std::shared_ptr<const zone::TimeZone> CCalendar::GetCalendarTimeZone(int calendarId) const {
    if (liveCalendar(calendarId) == nullptr) {
        return nullptr;
    }
    auto found = m_zones.find(calendarId);
    return found == m_zones.end() ? nullptr : found->second;
}

// Empty both for a calendar without a zone and for an unknown id.
std::string CCalendar::GetCalendarTimeZoneName(int calendarId) const {
    const std::shared_ptr<const zone::TimeZone> zone = GetCalendarTimeZone(calendarId);
    return zone ? zone->Name() : std::string();
}

// Wall-clock time is the instant plus the offset: at an offset of 3600, instant 0 shows as 3600,
// 01:00:00 on the same day. Without a zone the count is unchanged.
std::chrono::local_seconds CCalendar::LocalTimeOf(int calendarId,
                                                  std::chrono::sys_seconds instant) const {
    return std::chrono::local_seconds{instant.time_since_epoch() +
                                      UtcOffsetAt(calendarId, instant)};
}

std::chrono::seconds CCalendar::UtcOffsetAt(int calendarId,
                                            std::chrono::sys_seconds instant) const {
    const std::shared_ptr<const zone::TimeZone> zone = GetCalendarTimeZone(calendarId);
    return std::chrono::seconds{zone ? zone->OffsetAt(Clamped(Seconds(instant))) : 0};
}

zone::LocalInstants CCalendar::LocalInstantsOf(int calendarId,
                                               std::chrono::local_seconds local) const {
    const std::int64_t count = local.time_since_epoch().count();
    const std::shared_ptr<const zone::TimeZone> zone = GetCalendarTimeZone(calendarId);
    if (!zone) {
        // Without a zone there are no clock changes: each wall-clock time occurs once, and its
        // count serves as the instant too.
        return {zone::LocalInstants::Kind::once, count, count};
    }
    return zone->FromLocal(Clamped(count));
}

// Gives one instant for a wall-clock time, or nothing when the time is out of range or skipped by
// the clocks. If clocks go back from 03:00 to 02:00, 02:30 comes twice, and the earlier of the two
// instants is the answer.
std::optional<std::chrono::sys_seconds> CCalendar::InstantOf(int calendarId,
                                                             std::chrono::local_seconds local,
                                                             std::string* reason) const {
    const std::int64_t count = local.time_since_epoch().count();
    // Checked before the zone is asked, since LocalInstantsOf() clamps far times and would answer
    // for another time than the one given.
    if (count < kFirstEpochSecond || count > kLastEpochSecond) {
        if (reason != nullptr) {
            *reason = "the time lies outside the years 100 to 9999";
        }
        return std::nullopt;
    }
    const zone::LocalInstants instants = LocalInstantsOf(calendarId, local);
    if (instants.kind == zone::LocalInstants::Kind::skipped) {
        if (reason != nullptr) {
            // Never null here: without a zone LocalInstantsOf() answers `once`, not `skipped`.
            const std::shared_ptr<const zone::TimeZone> zone = GetCalendarTimeZone(calendarId);
            // For a skipped time `earliest` is used as the instant of the switch. The second
            // before it, plus one, is where the old clocks stopped: if they go from 02:00 to
            // 03:00, theSwitch - 1 shows 01:59:59, giving 02:00:00, and theSwitch shows 03:00:00.
            const std::int64_t theSwitch = instants.earliest;
            *reason = LocalText(count) + " does not exist in " + zone->Name() +
                      ": the clocks went from " + LocalText(zone->ToLocal(theSwitch - 1) + 1) +
                      " straight to " + LocalText(zone->ToLocal(theSwitch));
        }
        return std::nullopt;
    }
    return std::chrono::sys_seconds{std::chrono::seconds{instants.earliest}};
}

std::optional<std::chrono::sys_seconds> CCalendar::InstantOf(int calendarId,
                                                             const COleDateTime& local,
                                                             std::string* reason) const {
    // An invalid date has no count of seconds, so it is refused here with a reason of its own; the
    // other overload decides the rest.
    const std::optional<std::int64_t> seconds = EpochSecondsOfOleDate(local);
    if (!seconds) {
        if (reason != nullptr) {
            *reason = "the time is not a valid date of the years 100 to 9999";
        }
        return std::nullopt;
    }
    return InstantOf(calendarId, AsLocalSeconds(*seconds), reason);
}

// Two instants can give the same date when clocks go back, so passing the result to InstantOf()
// may lead to the earlier one.
COleDateTime CCalendar::LocalDateTimeOf(int calendarId, std::chrono::sys_seconds instant) const {
    return OleDateOfEpochSeconds(LocalTimeOf(calendarId, instant).time_since_epoch().count());
}

}  // namespace workcal

/*
 * Turns the working intervals of one calendar, or of a crew of calendars, into the text of a
 * VCALENDAR with a busy VEVENT for each interval. A public function fetches the intervals from the
 * calendar set or crew, builds a description, and hands both to FloatingCalendar or ZonedCalendar
 * along with a callback that derives a UID from an interval's start. Both build a libical
 * component tree under one root and serialise it with IcalText at the end. Overloads taking
 * instants look for a time zone first: without one they convert the bounds and fall back to the
 * COleDateTime overloads, with one they also write a VTIMEZONE that the events refer to by TZID.
 */
#include "interchange/ICalendarExport.h"

#include <libical/ical.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "interchange/ICalendarText.h"
#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"

namespace workcal {

namespace {

// A moment as a floating local time (no zone), to the second.
icaltimetype FloatingTime(const COleDateTime& moment) {
    SYSTEMTIME fields{};
    moment.GetAsSystemTime(fields);
    icaltimetype t = icaltime_null_time();
    t.year = fields.wYear;
    t.month = fields.wMonth;
    t.day = fields.wDay;
    t.hour = fields.wHour;
    t.minute = fields.wMinute;
    t.second = fields.wSecond;
    t.is_date = 0;
    // With no zone and is_date at 0, libical writes a DATE-TIME without a trailing Z, which
    // readers take as local time wherever they are.
    t.zone = nullptr;
    return t;
}

// Seconds since 1970 on some clock as a floating time.
icaltimetype FloatingTime(std::int64_t seconds) {
    const civil::YearMonthDay d = civil::CivilOf(DayNumberOfEpochSeconds(seconds));
    // The day and the second within it are split first, then the second is broken down: 29730
    // gives hour 8, minute 495 % 60 = 15 and second 30.
    const int s = SecondOfDayOfEpochSeconds(seconds);
    icaltimetype t = icaltime_null_time();
    t.year = d.year;
    t.month = static_cast<int>(d.month);
    t.day = static_cast<int>(d.day);
    t.hour = s / 3600;
    t.minute = s / 60 % 60;
    t.second = s % 60;
    t.is_date = 0;
    t.zone = nullptr;
    return t;
}

// No conversion takes place: the seconds already count from the UTC epoch, so the fields that
// FloatingTime computes are UTC fields. Setting the zone only changes how they are written, with a
// Z at the end.
icaltimetype UtcTime(std::int64_t instant) {
    icaltimetype t = FloatingTime(instant);
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

// The property belongs to the caller until it is added to a component, which then frees it along
// with itself.
icalproperty* XProperty(const char* name, const std::string& text) {
    icalproperty* p = icalproperty_new_x(text.c_str());
    icalproperty_set_x_name(p, name);
    return p;
}

// "20260302T080000".
std::string StampOf(const icaltimetype& t) {
    // Only the clock fields are printed, not the zone, so a caller that passes UTC fields has to
    // append the Z itself.
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

// A VCALENDAR that publishes working time, named `name` (of the time zone `zoneName`, if any).
IcalComponent WorkingTimeCalendar(const std::string& name, const std::string& description,
                                  const std::string& zoneName = {}) {
    IcalComponent root(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent* vcalendar = root.get();
    icalcomponent_add_property(vcalendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(vcalendar, icalproperty_new_prodid("-//workcal//workcal//EN"));
    icalcomponent_add_property(vcalendar, icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(vcalendar, icalproperty_new_method(ICAL_METHOD_PUBLISH));
    icalcomponent_add_property(vcalendar, XProperty("X-WR-CALNAME", name));
    // FloatingCalendar passes no zone name, so its output carries no X-WR-TIMEZONE and nothing
    // ties its times to a zone.
    if (!zoneName.empty()) {
        icalcomponent_add_property(vcalendar, XProperty("X-WR-TIMEZONE", zoneName));
    }
    icalcomponent_add_property(vcalendar, XProperty("X-WR-CALDESC", description));
    return root;
}

// A busy event from `start` to `end` named `name`.
void AddBusyEvent(icalcomponent* vcalendar, const std::string& uid, const icaltimetype& dtstamp,
                  icalproperty* dtstart, icalproperty* dtend, const std::string& name) {
    // Takes over dtstart and dtend: once attached they belong to the event, and the event to
    // vcalendar. Each call therefore needs freshly made properties; one already attached elsewhere
    // must not be passed.
    icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
    icalcomponent_add_property(event, dtstart);
    icalcomponent_add_property(event, dtend);
    icalcomponent_add_property(event, icalproperty_new_summary(name.c_str()));
    // OPAQUE makes the event count as busy in free/busy lookups; TRANSPARENT would leave the time
    // looking free.
    icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_OPAQUE));
    icalcomponent_add_component(vcalendar, event);
}

// DTSTAMP has to be in UTC. It comes from the caller's stamp rather than from the system clock, so
// one export uses the same value for all its events.
icaltimetype StampTime(std::time_t stamp) {
    return icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
}

// Wall-clock intervals, each one busy event with the UID that `uidOf` gives its start.
template <typename UidOf>
std::string FloatingCalendar(const std::string& name, const std::string& description,
                             const std::vector<WorkingInterval>& intervals, UidOf uidOf,
                             std::time_t stamp) {
    // An empty interval list still gives a complete VCALENDAR, just without events.
    IcalComponent root = WorkingTimeCalendar(name, description);
    const icaltimetype dtstamp = StampTime(stamp);
    for (const WorkingInterval& interval : intervals) {
        AddBusyEvent(root.get(), uidOf(interval.start), dtstamp,
                     icalproperty_new_dtstart(FloatingTime(interval.start)),
                     icalproperty_new_dtend(FloatingTime(interval.end)), name);
    }
    return IcalText(root.get());
}

}  // namespace

std::string WorkingIntervalUid(int id, COleDateTime start) {
    // Built from the id and the start alone, so exporting again gives an interval the same UID
    // even if its end has moved. Calendar 7 with a start at 08:00 on 2 March 2026 gives
    // "workcal-7-20260302T080000".
    return "workcal-" + std::to_string(id) + "-" + StampOf(FloatingTime(start));
}

std::string WorkingTimeAsICalendar(const CCalendar& set, int id, COleDateTime from, COleDateTime to,
                                   std::time_t stamp) {
    const CSingleCalendar* calendar = set.FindCalendar(id);
    // An unknown id gives an empty string, not an empty calendar, so callers can tell it from a
    // calendar without working time.
    if (calendar == nullptr) {
        return {};
    }
    const std::string name = Utf8FromCString(calendar->GetName());
    std::vector<WorkingInterval> intervals;
    set.GetWorkingIntervals(id, from, to, intervals);
    return FloatingCalendar(
        name,
        "Working time of the workcal calendar " + name + " (id " + std::to_string(id) +
            "). The times are floating local times: the calendar has no time zone. Each time "
            "means the same clock time wherever it is read.",
        intervals, [id](const COleDateTime& start) { return WorkingIntervalUid(id, start); },
        stamp);
}

namespace {

std::int64_t Count(std::chrono::sys_seconds t) {
    return t.time_since_epoch().count();
}

// The zone's offset at `first` and each switch of its clocks up to `last`, as a VTIMEZONE.
icalcomponent* TimeZoneComponent(const zone::TimeZone& zone, std::int64_t first,
                                 std::int64_t last) {
    // The caller owns the returned component until it adds it to a parent. Its TZID must be the
    // same zone.Name() that ZonedCalendar puts on the event times, or readers cannot match them.
    icalcomponent* vtimezone = icalcomponent_new(ICAL_VTIMEZONE_COMPONENT);
    icalcomponent_add_property(vtimezone, icalproperty_new_tzid(zone.Name().c_str()));
    const int firstYear = civil::CivilOf(DayNumberOfEpochSeconds(first)).year;
    const int lastYear = civil::CivilOf(DayNumberOfEpochSeconds(last)).year;
    const std::shared_ptr<const zone::ZoneTable> table = zone.Table(firstYear, lastYear);
    auto observance = [vtimezone](icalcomponent_kind kind, std::int64_t onsetLocal,
                                  std::int32_t from, std::int32_t to) {
        icalcomponent* o = icalcomponent_new(kind);
        icalcomponent_add_property(o, icalproperty_new_dtstart(FloatingTime(onsetLocal)));
        icalcomponent_add_property(o, icalproperty_new_tzoffsetfrom(from));
        icalcomponent_add_property(o, icalproperty_new_tzoffsetto(to));
        icalcomponent_add_component(vtimezone, o);
    };
    // This first observance has equal offsets before and after, so it marks no switch. It gives
    // the times from `first` up to the first listed switch a defined offset.
    const std::int32_t initial = table->OffsetAt(first);
    observance(ICAL_XSTANDARD_COMPONENT, first + initial, initial, initial);
    const auto transitions = table->Transitions();
    const auto offsets = table->Offsets();
    // offsets has one entry more than transitions: offsets[i] holds before transition i and
    // offsets[i + 1] from it on.
    for (size_t i = 0; i < transitions.size(); ++i) {
        // A switch exactly at `first` is left out because the initial observance starts there; one
        // exactly at `last` is kept.
        if (transitions[i] <= first || transitions[i] > last) {
            continue;
        }
        // A switch at 01:00 UTC from 3600 to 7200 starts at 02:00 on the old clock and is written
        // as DAYLIGHT; one at 01:00 UTC from 7200 to 3600 starts at 03:00 and is written as
        // STANDARD. The kind follows only from whether the offset grows, so a lasting increase is
        // written as DAYLIGHT too.
        const std::int32_t before = offsets[i];
        const std::int32_t after = offsets[i + 1];
        // The onset is the wall-clock time at which it happens, read in the offset before it.
        observance(after > before ? ICAL_XDAYLIGHT_COMPONENT : ICAL_XSTANDARD_COMPONENT,
                   transitions[i] + before, before, after);
    }
    return vtimezone;
}

// Intervals in instants as wall-clock times of `zone` (with its TZID and a VTIMEZONE of its
// switches around the period [from, to)), each one busy event with the UID that `uidOf` gives
// its start. A wall-clock time the clocks show twice is written as the instant in UTC, for
// readers take it as one or the other occurrence.
template <typename UidOf>
std::string ZonedCalendar(const std::string& name, const std::string& description,
                          const zone::TimeZone& zone, std::int64_t from, std::int64_t to,
                          const std::vector<InstantInterval>& intervals, UidOf uidOf,
                          std::time_t stamp) {
    IcalComponent root = WorkingTimeCalendar(name, description, zone.Name());
    icalcomponent* vcalendar = root.get();
    // 366 days, so the margin on either side spans a full year even in a leap year. The widened
    // period is then clamped to kFirstEpochSecond and kLastEpochSecond.
    constexpr std::int64_t kYear = 366 * 86400;
    const std::int64_t first = std::max(from - kYear, kFirstEpochSecond);
    const std::int64_t last = std::min(to + kYear, kLastEpochSecond);
    icalcomponent_add_component(vcalendar, TimeZoneComponent(zone, first, last));
    auto timeOf = [&zone](std::chrono::sys_seconds instant, icalproperty* (*make)(icaltimetype)) {
        const std::int64_t local = zone.ToLocal(Count(instant));
        // When clocks go back from 03:00 to 02:00 (offset 7200 to 3600), 02:30 stands for both
        // 00:30 and 01:30 UTC, so either instant is written in UTC. Start and end are tested
        // separately, so one event may have a UTC start and a zoned end.
        if (zone.FromLocal(local).kind != zone::LocalInstants::Kind::once) {
            return make(UtcTime(Count(instant)));
        }
        icalproperty* property = make(FloatingTime(local));
        // The TZID parameter is what ties these otherwise floating fields to the VTIMEZONE added
        // above.
        icalproperty_add_parameter(property, icalparameter_new_tzid(zone.Name().c_str()));
        return property;
    };
    const icaltimetype dtstamp = StampTime(stamp);
    for (const InstantInterval& interval : intervals) {
        AddBusyEvent(vcalendar, uidOf(interval.start), dtstamp,
                     timeOf(interval.start, icalproperty_new_dtstart),
                     timeOf(interval.end, icalproperty_new_dtend), name);
    }
    return IcalText(vcalendar);
}

}  // namespace

std::string WorkingIntervalUid(int id, std::chrono::sys_seconds start) {
    // The stamp is in UTC, so two starts that show the same wall-clock time when clocks go back
    // still get different UIDs. The Z also keeps them distinct from the UIDs of the floating
    // overload.
    return "workcal-" + std::to_string(id) + "-" + StampOf(FloatingTime(Count(start))) + "Z";
}

std::string WorkingTimeAsICalendar(const CCalendar& set, int id, std::chrono::sys_seconds from,
                                   std::chrono::sys_seconds to, std::time_t stamp) {
    const std::shared_ptr<const zone::TimeZone> zone = set.GetCalendarTimeZone(id);
    if (!zone) {
        // Floating: its instants are its wall-clock seconds.
        return WorkingTimeAsICalendar(set, id, OleDateOfEpochSeconds(Count(from)),
                                      OleDateOfEpochSeconds(Count(to)), stamp);
    }
    const CSingleCalendar* calendar = set.FindCalendar(id);
    const std::string name = Utf8FromCString(calendar->GetName());
    std::vector<InstantInterval> intervals;
    set.GetWorkingIntervals(id, from, to, intervals);
    return ZonedCalendar(
        name,
        "Working time of the workcal calendar " + name + " (id " + std::to_string(id) +
            "). The times are wall-clock times of " + zone->Name() + ".",
        *zone, Count(from), Count(to), intervals,
        [id](std::chrono::sys_seconds start) { return WorkingIntervalUid(id, start); }, stamp);
}

namespace {

// "workcal-crew-3.7.12-k2-": the crew's ids in ascending order and K.
std::string CrewUidPrefix(std::vector<int> ids, int atLeast) {
    // ids is a copy, so sorting leaves the caller's vector alone, and the same crew listed in
    // another order gets the same UIDs. Repeated ids are kept.
    std::sort(ids.begin(), ids.end());
    std::string uid = "workcal-crew-";
    for (size_t i = 0; i < ids.size(); ++i) {
        // The dot keeps ids apart: without it, 3 and 12 would read the same as 31 and 2.
        uid += (i > 0 ? "." : "") + std::to_string(ids[i]);
    }
    return uid + "-k" + std::to_string(atLeast) + "-";
}

std::string CrewDescription(const CCrew& crew) {
    std::string ids;
    for (const int id : crew.Calendars()) {
        ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    }
    // With three calendars, an AtLeast of 3 reads "all of them" and 2 reads "at least 2 of them".
    // The ids are listed in the crew's own order here, unlike in the UID.
    const std::string who = static_cast<size_t>(crew.AtLeast()) == crew.Calendars().size()
                                ? "all of them"
                                : "at least " + std::to_string(crew.AtLeast()) + " of them";
    return "The time in which the workcal calendars " + ids + " work together (" + who + ").";
}

}  // namespace

std::string CrewIntervalUid(std::vector<int> ids, int atLeast, COleDateTime start) {
    return CrewUidPrefix(std::move(ids), atLeast) + StampOf(FloatingTime(start));
}

std::string CrewIntervalUid(std::vector<int> ids, int atLeast, std::chrono::sys_seconds start) {
    return CrewUidPrefix(std::move(ids), atLeast) + StampOf(FloatingTime(Count(start))) + "Z";
}

std::string CrewWorkingTimeAsICalendar(const CCrew& crew, const std::string& name,
                                       COleDateTime from, COleDateTime to, std::time_t stamp) {
    // As with an unknown calendar id, an invalid crew gives an empty string, and it is turned away
    // before any intervals are asked for.
    if (!crew.IsValid()) {
        return {};
    }
    std::vector<WorkingInterval> intervals;
    crew.GetWorkingIntervals(from, to, intervals);
    return FloatingCalendar(
        name,
        CrewDescription(crew) +
            " The times are floating local times: the calendars have no time zone. Each time "
            "means the same clock time wherever it is read.",
        intervals,
        [&crew](const COleDateTime& start) {
            // The crew is captured by reference, which holds because FloatingCalendar calls this
            // only while it runs and does not keep it.
            return CrewIntervalUid(crew.Calendars(), crew.AtLeast(), start);
        },
        stamp);
}

std::string CrewWorkingTimeAsICalendar(const CCrew& crew, const std::string& name,
                                       std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                                       std::time_t stamp) {
    if (!crew.IsValid()) {
        return {};
    }
    const std::shared_ptr<const zone::TimeZone> zone = crew.TimeZone();
    // Without a common zone, the seconds of `from` and `to` are taken as wall-clock seconds and
    // the floating overload does the rest, so its UIDs have no Z.
    if (!zone) {
        return CrewWorkingTimeAsICalendar(crew, name, OleDateOfEpochSeconds(Count(from)),
                                          OleDateOfEpochSeconds(Count(to)), stamp);
    }
    std::vector<InstantInterval> intervals;
    crew.GetWorkingIntervals(from, to, intervals);
    return ZonedCalendar(
        name, CrewDescription(crew) + " The times are wall-clock times of " + zone->Name() + ".",
        *zone, Count(from), Count(to), intervals,
        [&crew](std::chrono::sys_seconds start) {
            return CrewIntervalUid(crew.Calendars(), crew.AtLeast(), start);
        },
        stamp);
}

}  // namespace workcal

#include "interchange/ICalendarExport.h"

#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "interchange/ICalendarText.h"
#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"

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
    t.zone = nullptr;
    return t;
}

// Seconds since 1970 on some clock as a floating time.
icaltimetype FloatingTime(std::int64_t seconds) {
    const civil::YearMonthDay d = civil::CivilOf(DayNumberOfEpochSeconds(seconds));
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

icaltimetype UtcTime(std::int64_t instant) {
    icaltimetype t = FloatingTime(instant);
    t.zone = icaltimezone_get_utc_timezone();
    return t;
}

icalproperty* XProperty(const char* name, const std::string& text) {
    icalproperty* p = icalproperty_new_x(text.c_str());
    icalproperty_set_x_name(p, name);
    return p;
}

}  // namespace

std::string WorkingIntervalUid(int id, COleDateTime start) {
    const icaltimetype t = FloatingTime(start);
    char text[64];
    std::snprintf(text, sizeof text, "workcal-%d-%04d%02d%02dT%02d%02d%02d", id, t.year, t.month,
                  t.day, t.hour, t.minute, t.second);
    return text;
}

std::string WorkingTimeAsICalendar(const CCalendar& set, int id, COleDateTime from, COleDateTime to,
                                   std::time_t stamp) {
    const CSingleCalendar* calendar = set.FindCalendar(id);
    if (calendar == nullptr) {
        return {};
    }
    const std::string name = Utf8FromCString(calendar->GetName());
    std::vector<WorkingInterval> intervals;
    set.GetWorkingIntervals(id, from, to, intervals);

    IcalComponent root(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent* vcalendar = root.get();
    icalcomponent_add_property(vcalendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(vcalendar, icalproperty_new_prodid("-//workcal//workcal//EN"));
    icalcomponent_add_property(vcalendar, icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(vcalendar, icalproperty_new_method(ICAL_METHOD_PUBLISH));
    icalcomponent_add_property(vcalendar, XProperty("X-WR-CALNAME", name));
    icalcomponent_add_property(
        vcalendar,
        XProperty("X-WR-CALDESC",
                  "Working time of the workcal calendar " + name + " (id " + std::to_string(id) +
                      "). The times are floating local times: the calendar has no time zone. "
                      "Each time means the same clock time wherever it is read."));

    const icaltimetype dtstamp =
        icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
    for (const WorkingInterval& interval : intervals) {
        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(
            event, icalproperty_new_uid(WorkingIntervalUid(id, interval.start).c_str()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(FloatingTime(interval.start)));
        icalcomponent_add_property(event, icalproperty_new_dtend(FloatingTime(interval.end)));
        icalcomponent_add_property(event, icalproperty_new_summary(name.c_str()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_OPAQUE));
        icalcomponent_add_component(vcalendar, event);
    }
    return IcalText(vcalendar);
}

namespace {

std::int64_t Count(std::chrono::sys_seconds t) {
    return t.time_since_epoch().count();
}

// The zone's offset at `first` and each switch of its clocks up to `last`, as a VTIMEZONE.
icalcomponent* TimeZoneComponent(const zone::TimeZone& zone, std::int64_t first,
                                 std::int64_t last) {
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
    const std::int32_t initial = table->OffsetAt(first);
    observance(ICAL_XSTANDARD_COMPONENT, first + initial, initial, initial);
    const auto transitions = table->Transitions();
    const auto offsets = table->Offsets();
    for (size_t i = 0; i < transitions.size(); ++i) {
        if (transitions[i] <= first || transitions[i] > last) {
            continue;
        }
        const std::int32_t before = offsets[i];
        const std::int32_t after = offsets[i + 1];
        // The onset is the wall-clock time at which it happens, read in the offset before it.
        observance(after > before ? ICAL_XDAYLIGHT_COMPONENT : ICAL_XSTANDARD_COMPONENT,
                   transitions[i] + before, before, after);
    }
    return vtimezone;
}

}  // namespace

std::string WorkingIntervalUid(int id, std::chrono::sys_seconds start) {
    const icaltimetype t = FloatingTime(Count(start));
    char text[64];
    std::snprintf(text, sizeof text, "workcal-%d-%04d%02d%02dT%02d%02d%02dZ", id, t.year, t.month,
                  t.day, t.hour, t.minute, t.second);
    return text;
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

    IcalComponent root(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent* vcalendar = root.get();
    icalcomponent_add_property(vcalendar, icalproperty_new_version("2.0"));
    icalcomponent_add_property(vcalendar, icalproperty_new_prodid("-//workcal//workcal//EN"));
    icalcomponent_add_property(vcalendar, icalproperty_new_calscale("GREGORIAN"));
    icalcomponent_add_property(vcalendar, icalproperty_new_method(ICAL_METHOD_PUBLISH));
    icalcomponent_add_property(vcalendar, XProperty("X-WR-CALNAME", name));
    icalcomponent_add_property(vcalendar, XProperty("X-WR-TIMEZONE", zone->Name()));
    icalcomponent_add_property(
        vcalendar,
        XProperty("X-WR-CALDESC", "Working time of the workcal calendar " + name + " (id " +
                                      std::to_string(id) + "). The times are wall-clock times of " +
                                      zone->Name() + "."));
    constexpr std::int64_t kYear = 366 * 86400;
    const std::int64_t first = std::max(Count(from) - kYear, kFirstEpochSecond);
    const std::int64_t last = std::min(Count(to) + kYear, kLastEpochSecond);
    icalcomponent_add_component(vcalendar, TimeZoneComponent(*zone, first, last));

    // A wall-clock time with the TZID where the clocks show it once; a time they show twice is
    // written as the instant in UTC, for readers take it as one or the other occurrence.
    auto timeOf = [&](std::chrono::sys_seconds instant) {
        const std::int64_t local = set.LocalTimeOf(id, instant).time_since_epoch().count();
        return zone->FromLocal(local).kind == zone::LocalInstants::Kind::once
                   ? std::pair{FloatingTime(local), true}
                   : std::pair{UtcTime(Count(instant)), false};
    };
    auto timeProperty = [&](icalproperty* property, bool zoned) {
        if (zoned) {
            icalproperty_add_parameter(property, icalparameter_new_tzid(zone->Name().c_str()));
        }
        return property;
    };
    const icaltimetype dtstamp =
        icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
    for (const InstantInterval& interval : intervals) {
        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(
            event, icalproperty_new_uid(WorkingIntervalUid(id, interval.start).c_str()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
        const auto [start, startZoned] = timeOf(interval.start);
        const auto [end, endZoned] = timeOf(interval.end);
        icalcomponent_add_property(event,
                                   timeProperty(icalproperty_new_dtstart(start), startZoned));
        icalcomponent_add_property(event, timeProperty(icalproperty_new_dtend(end), endZoned));
        icalcomponent_add_property(event, icalproperty_new_summary(name.c_str()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_OPAQUE));
        icalcomponent_add_component(vcalendar, event);
    }
    return IcalText(vcalendar);
}

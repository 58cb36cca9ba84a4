/*
 * Writes the working intervals of one calendar as a VCALENDAR of events. WorkingTimeAsICalendar
 * looks the calendar up, has the set compute its intervals, builds a libical tree from them and
 * turns the tree into text at the very end. The interval times pass through FloatingTime, for the
 * UIDs as well as for DTSTART and DTEND, so a UID agrees with its event's start; DTSTAMP alone is
 * in UTC.
 */
#include "interchange/ICalendarExport.h"

#include <libical/ical.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "interchange/ICalendarText.h"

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

// The new property belongs to the caller until it is added to a component. Its X- name has to be
// set apart, as icalproperty_new_x takes the value only.
icalproperty* XProperty(const char* name, const std::string& text) {
    icalproperty* p = icalproperty_new_x(text.c_str());
    icalproperty_set_x_name(p, name);
    return p;
}

}  // namespace

std::string WorkingIntervalUid(int id, COleDateTime start) {
    const icaltimetype t = FloatingTime(start);
    char text[64];
    // Id 3 starting on 24 December 2026 at 08:00 gives workcal-3-20261224T080000.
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

    // root owns the whole tree: each property and event added below becomes part of it and is
    // freed with it, so nothing is freed singly.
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
                      "). The times are floating local times: workcal calendars have no time "
                      "zone. Each time means the same clock time wherever it is read."));

    // One stamp, given by the caller, serves for every event instead of the clock being read here.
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
    // IcalText copies the text into a string before root frees the tree.
    return IcalText(vcalendar);
}

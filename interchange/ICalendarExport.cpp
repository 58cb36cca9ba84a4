#include "interchange/ICalendarExport.h"

#include <libical/ical.h>

#include <algorithm>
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

icalproperty* XProperty(const char* name, const std::string& text) {
    icalproperty* p = icalproperty_new_x(text.c_str());
    icalproperty_set_x_name(p, name);
    return p;
}

// "20260302T080000".
std::string StampOf(const COleDateTime& start) {
    const icaltimetype t = FloatingTime(start);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

}  // namespace

std::string WorkingIntervalUid(int id, COleDateTime start) {
    return "workcal-" + std::to_string(id) + "-" + StampOf(start);
}

namespace {

// Wall-clock intervals as a VCALENDAR of one busy event each, named `name`, with the UIDs that
// `uidOf` gives their starts.
template <typename UidOf>
std::string FloatingCalendar(const std::string& name, const std::string& description,
                             const std::vector<WorkingInterval>& intervals, UidOf uidOf,
                             std::time_t stamp) {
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
                  description +
                      " The times are floating local times: workcal calendars have no time "
                      "zone. Each time means the same clock time wherever it is read."));

    const icaltimetype dtstamp =
        icaltime_from_timet_with_zone(stamp, 0, icaltimezone_get_utc_timezone());
    for (const WorkingInterval& interval : intervals) {
        icalcomponent* event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        icalcomponent_add_property(event, icalproperty_new_uid(uidOf(interval.start).c_str()));
        icalcomponent_add_property(event, icalproperty_new_dtstamp(dtstamp));
        icalcomponent_add_property(event, icalproperty_new_dtstart(FloatingTime(interval.start)));
        icalcomponent_add_property(event, icalproperty_new_dtend(FloatingTime(interval.end)));
        icalcomponent_add_property(event, icalproperty_new_summary(name.c_str()));
        icalcomponent_add_property(event, icalproperty_new_transp(ICAL_TRANSP_OPAQUE));
        icalcomponent_add_component(vcalendar, event);
    }
    return IcalText(vcalendar);
}

}  // namespace

std::string WorkingTimeAsICalendar(const CCalendar& set, int id, COleDateTime from, COleDateTime to,
                                   std::time_t stamp) {
    const CSingleCalendar* calendar = set.FindCalendar(id);
    if (calendar == nullptr) {
        return {};
    }
    const std::string name = Utf8FromCString(calendar->GetName());
    std::vector<WorkingInterval> intervals;
    set.GetWorkingIntervals(id, from, to, intervals);
    return FloatingCalendar(
        name, "Working time of the workcal calendar " + name + " (id " + std::to_string(id) + ").",
        intervals, [id](const COleDateTime& start) { return WorkingIntervalUid(id, start); },
        stamp);
}

std::string CrewIntervalUid(std::vector<int> ids, int atLeast, COleDateTime start) {
    std::sort(ids.begin(), ids.end());
    std::string uid = "workcal-crew-";
    for (size_t i = 0; i < ids.size(); ++i) {
        uid += (i > 0 ? "." : "") + std::to_string(ids[i]);
    }
    return uid + "-k" + std::to_string(atLeast) + "-" + StampOf(start);
}

std::string CrewWorkingTimeAsICalendar(const CCrew& crew, const std::string& name,
                                       COleDateTime from, COleDateTime to, std::time_t stamp) {
    if (!crew.IsValid()) {
        return {};
    }
    std::vector<WorkingInterval> intervals;
    crew.GetWorkingIntervals(from, to, intervals);
    std::string ids;
    for (const int id : crew.Calendars()) {
        ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    }
    const std::string who = static_cast<size_t>(crew.AtLeast()) == crew.Calendars().size()
                                ? "all of them"
                                : "at least " + std::to_string(crew.AtLeast()) + " of them";
    return FloatingCalendar(
        name, "The time in which the workcal calendars " + ids + " work together (" + who + ").",
        intervals,
        [&crew](const COleDateTime& start) {
            return CrewIntervalUid(crew.Calendars(), crew.AtLeast(), start);
        },
        stamp);
}

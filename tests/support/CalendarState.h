// A calendar set's content as text, calendar by calendar: to compare what a database holds
// (loaded into a fresh set) with what was meant to be stored.
#pragma once

#include <map>
#include <string>

#include "service/Calendar.h"

namespace workcal {

// One calendar: "Mon 08:00-12:00 13:00-17:00|...|exceptions 2026-12-24..2026-12-24 free|...".
inline std::string CalendarStateOf(CCalendar& set, int id) {
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    auto hhmm = [](const COleDateTime& t) { return Utf8FromCString(t.Format(L"%H:%M")); };
    std::string text;
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    for (int day = 1; day <= 7; ++day) {
        set.GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
        text += kDays[day - 1];
        for (int i = 0; i < starts.GetCount(); ++i) {
            text += " " + hhmm(starts[i]) + "-" + hhmm(ends[i]);
        }
        text += "|";
    }
    Array<COleDateTime> from;
    Array<COleDateTime> to;
    set.GetCalendarExceptionDates(id, from, to);
    for (int r = 0; r < from.GetCount(); ++r) {
        bool working = false;
        set.GetCalendarExceptionTimes(id, working, from[r], starts, ends);
        text += Utf8FromCString(from[r].Format(L"%Y-%m-%d")) + ".." +
                Utf8FromCString(to[r].Format(L"%Y-%m-%d"));
        for (int i = 0; i < starts.GetCount(); ++i) {
            text += " " + hhmm(starts[i]) + "-" + hhmm(ends[i]);
        }
        text += working ? "|" : " free|";
    }
    return text;
}

// Every calendar of the set by id, with its name.
inline std::map<int, std::string> SetStateOf(CCalendar& set) {
    std::map<int, std::string> state;
    Array<int> ids;
    Array<CString> names;
    set.GetCalendarIds(ids, names);
    for (int i = 0; i < ids.GetCount(); ++i) {
        state[ids[i]] = Utf8FromCString(names[i]) + ": " + CalendarStateOf(set, ids[i]);
    }
    return state;
}

}  // namespace workcal

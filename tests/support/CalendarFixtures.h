// Building calendars and dates for tests.
#pragma once

#include "service/Calendar.h"
#include "support/Printers.h"
#include "support/Times.h"

namespace workcal {

inline COleDateTime Day(int year, int month, int day, int hour = 0, int minute = 0) {
    return COleDateTime(year, month, day, hour, minute, 0);
}

// Monday to Friday 08:00-12:00 and 13:00-17:00.
inline void AddOfficeWeek(CCalendar& set, int id) {
    for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
        auto day = static_cast<DataCalendar::WeekDay>(d);
        set.SetCalendarShift(id, day, At(8), At(12));
        set.SetCalendarShift(id, day, At(13), At(17));
    }
}

// The moments of a time list, as text, for readable comparisons.
inline std::vector<std::string> Moments(const List<COleDateTime>& times) {
    std::vector<std::string> out;
    for (auto* n = times.Head(); n != nullptr; n = n->m_next) {
        out.push_back(Utf8FromCString(n->m_value.Format(L"%Y-%m-%d %H:%M:%S")));
    }
    return out;
}

}  // namespace workcal

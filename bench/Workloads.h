// The calendars the scheduling benchmarks share.
//
// W: Monday to Friday 08:00-12:00 and 13:00-17:00, weekends free; for every year 2000 to 2100,
// non-working exceptions on 1 and 6 January, 1 May, 15 August, 3 October, 1 November and 24, 25,
// 26 and 31 December, and working exceptions 09:00-13:00 on the second Saturday of March and of
// September (12 exceptions a year).
// E: W, and every other working day of 2000 to 2100 an exception of its own with the weekday's
// shifts (about 250 exceptions a year).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/CivilDay.h"
#include "service/Calendar.h"

namespace workcal {

struct ExceptionDay {
    std::int64_t day;
    bool working;  // 09:00-13:00, else non-working
};

inline std::int64_t SecondSaturday(int year, unsigned month) {
    std::int64_t first = civil::DayNumberOf(year, month, 1);
    unsigned weekday = civil::WeekdayOf(first);  // 0 = Sunday
    return first + (6 - weekday + 7) % 7 + 7;
}

inline std::vector<ExceptionDay> Holidays() {
    std::vector<ExceptionDay> days;
    const unsigned fixed[][2] = {{1, 1},  {1, 6},   {5, 1},   {8, 15},  {10, 3},
                                 {11, 1}, {12, 24}, {12, 25}, {12, 26}, {12, 31}};
    for (int year = 2000; year <= 2100; ++year) {
        for (const auto& md : fixed) {
            days.push_back({civil::DayNumberOf(year, md[0], static_cast<int>(md[1])), false});
        }
        days.push_back({SecondSaturday(year, 3), true});
        days.push_back({SecondSaturday(year, 9), true});
    }
    std::sort(days.begin(), days.end(),
              [](const ExceptionDay& a, const ExceptionDay& b) { return a.day < b.day; });
    return days;
}

inline COleDateTime Time(int hour) {
    COleDateTime t;
    t.SetTime(hour, 0, 0);
    return t;
}

inline CCalendar& Workload() {
    static CCalendar* set = [] {
        auto* s = new CCalendar;
        s->AddNewCalendar(1, L"W", false);
        for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
            auto day = static_cast<DataCalendar::WeekDay>(d);
            s->SetCalendarShift(1, day, Time(8), Time(12));
            s->SetCalendarShift(1, day, Time(13), Time(17));
        }
        for (const ExceptionDay& e : Holidays()) {
            COleDateTime date(static_cast<double>(e.day));
            if (e.working) {
                s->SetCalendarException(1, date, date, Time(9), Time(13));
            } else {
                s->SetCalendarException(1, date, date, Time(0), Time(0));
            }
        }
        return s;
    }();
    return *set;
}

inline CCalendar& EveryDayWorkload() {
    static CCalendar* set = [] {
        auto* s = new CCalendar(Workload());
        s->AddNewCalendar(1, L"E", false);
        const std::int64_t first = civil::DayNumberOf(2000, 1, 1);
        const std::int64_t last = civil::DayNumberOf(2101, 1, 1);
        for (std::int64_t day = first; day < last; ++day) {
            const unsigned weekday = civil::WeekdayOf(day);
            COleDateTime date(static_cast<double>(day));
            if (weekday == 0 || weekday == 6 || s->Calendar(1).Exceptions().Contains(date)) {
                continue;
            }
            s->SetCalendarException(1, date, date, Time(8), Time(12));
            s->SetCalendarException(1, date, date, Time(13), Time(17));
        }
        return s;
    }();
    return *set;
}

}  // namespace workcal

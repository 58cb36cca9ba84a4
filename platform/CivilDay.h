// Civil-calendar arithmetic on OLE day numbers, built on <chrono>.
// A day number counts whole days from the OLE epoch, 30 December 1899 = day 0; 1 January 100 is
// day -657434 and 31 December 9999 day 2958465, the range of the platform's dates. The proleptic
// Gregorian calendar applies throughout, as on the platform.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/DateConstants.h"  // civil::kFirstDay, civil::kLastDay

namespace workcal {

namespace civil {

inline constexpr std::chrono::sys_days kOleEpoch{std::chrono::year{1899} / 12 / 30};
static_assert((std::chrono::sys_days{std::chrono::year{kOleDateFirstYear} / 1 / 1} - kOleEpoch)
                  .count() == kFirstDay);
static_assert((std::chrono::sys_days{std::chrono::year{kOleDateLastYear} / 12 / 31} - kOleEpoch)
                  .count() == kLastDay);

struct YearMonthDay {
    int year;
    unsigned month;  // 1..12
    unsigned day;    // 1..31
};

// Day number of day `day` of the month: day 1 is the first of the month, 0 the last day of the
// previous month, 32 a day in the next month (the platform's rolling of out-of-range days).
// REQUIRES: 1 <= month <= 12, |year| < 32767.
inline std::int64_t DayNumberOf(int year, unsigned month, int day) {
    using namespace std::chrono;
    sys_days first{std::chrono::year{year} / std::chrono::month{month} / 1};
    return (first - kOleEpoch).count() + (day - 1);
}

inline YearMonthDay CivilOf(std::int64_t dayNumber) {
    using namespace std::chrono;
    year_month_day ymd{kOleEpoch + days{dayNumber}};
    return {static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
            static_cast<unsigned>(ymd.day())};
}

// 0 = Sunday .. 6 = Saturday. The epoch was a Saturday.
inline unsigned WeekdayOf(std::int64_t dayNumber) {
    using namespace std::chrono;
    return weekday{kOleEpoch + days{dayNumber}}.c_encoding();
}

inline bool IsLeapYear(int year) {
    return std::chrono::year{year}.is_leap();
}

inline unsigned DaysInMonth(int year, unsigned month) {
    using namespace std::chrono;
    return static_cast<unsigned>(
        year_month_day_last{std::chrono::year{year}, month_day_last{std::chrono::month{month}}}
            .day());
}

}  // namespace civil

}  // namespace workcal

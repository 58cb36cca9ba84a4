// The fixed quantities of the platform's dates, each named once: the length of a day in seconds,
// the half-second tolerance of time equality, the step of one day and one second, the range of
// representable dates, the window of two-digit years and the English weekday names.
//
// A DATE is a day count since 30 December 1899 whose fraction is the time of day; a negative
// count carries the time of day mirrored (-1.25 is 29 December 1899 06:00).
#pragma once

#include <cstdint>

namespace workcal {

inline constexpr int kSecondsPerDay = 86400;

// Half a second, as a fraction of a day: the tolerance of time equality.
inline constexpr double kHalfSecond = 0.5 / kSecondsPerDay;

// One day and one second, as a day count. Stepping from a date at 00:00 by a whole day can land
// a hair before the next midnight; by this much it lands inside the next date (at 00:00:01), so
// a walk from date to date never visits one date twice. Also the most by which one date's
// midnight can follow the previous date's.
inline constexpr double kDayAndASecond = 1.0 + 1.0 / kSecondsPerDay;

// The years a date may have: 1 January 100 to 31 December 9999.
inline constexpr int kOleDateFirstYear = 100;
inline constexpr int kOleDateLastYear = 9999;

namespace civil {
// The same bounds as day numbers (whole days from the OLE epoch, 30 December 1899 = day 0).
inline constexpr std::int64_t kFirstDay = -657434;  // 1 January 100
inline constexpr std::int64_t kLastDay = 2958465;   // 31 December 9999
}  // namespace civil

// Day counts strictly between these bounds are representable: 1 January 100 00:00 to
// 31 December 9999 23:59:59.999...
inline constexpr double kOleDateLowerBound = static_cast<double>(civil::kFirstDay) - 1.0;
inline constexpr double kOleDateUpperBound = static_cast<double>(civil::kLastDay) + 1.0;

// Two-digit years: 0 .. kTwoDigitYearPivot-1 are 2000 .. 2049, kTwoDigitYearPivot .. 99 are
// 1950 .. 1999; years from 100 on are taken as written.
inline constexpr int kTwoDigitYearPivot = 50;

inline constexpr std::int64_t FullYear(std::int64_t year) {
    if (year < kTwoDigitYearPivot) {
        return year + 2000;
    }
    return year < 100 ? year + 1900 : year;
}

// English weekday names, Sunday first: index 0 is the platform's weekday 1
// (COleDateTime::GetDayOfWeek) and SYSTEMTIME's wDayOfWeek 0.
inline constexpr const wchar_t* kWeekdayNames[7] = {
    L"Sunday", L"Monday", L"Tuesday", L"Wednesday", L"Thursday", L"Friday", L"Saturday"};

}  // namespace workcal

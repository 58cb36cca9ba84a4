// Moments as whole seconds since 1 January 1970 00:00, the count that the zone database, the
// C library and std::chrono share, and their conversions to and from the platform's day counts.
//
// The same count serves two clocks, and the caller knows which one it holds:
// - an instant: seconds since 1970-01-01T00:00:00Z (POSIX time; leap seconds are not counted,
//   every day has 86400 seconds), std::chrono::sys_seconds;
// - a wall-clock time of a zone: seconds since 1970-01-01 00:00 on that zone's clocks,
//   std::chrono::local_seconds. A floating calendar's moments are wall-clock times too.
// The day arithmetic is the same on both: day number d (OLE days since 30 December 1899) at
// second s of the day is (d - kUnixEpochDayNumber) * 86400 + s.
//
// The platform's dates run from 1 January 100 00:00 to 31 December 9999 23:59:59, so every
// count here lies in [kFirstEpochSecond, kLastEpochSecond]; products and sums of them stay far
// inside 64 bits.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/CivilDay.h"
#include "platform/DateConstants.h"
#include "platform/OleDateTime.h"

namespace workcal {

// 1 January 1970 as an OLE day number.
inline constexpr std::int64_t kUnixEpochDayNumber = 25569;
static_assert((std::chrono::sys_days{std::chrono::year{1970} / 1 / 1} - civil::kOleEpoch).count() ==
              kUnixEpochDayNumber);

// The first and the last second a date can have: 1 January 100 00:00:00 and 31 December 9999
// 23:59:59.
inline constexpr std::int64_t kFirstEpochSecond =
    (civil::kFirstDay - kUnixEpochDayNumber) * kSecondsPerDay;
inline constexpr std::int64_t kLastEpochSecond =
    (civil::kLastDay + 1 - kUnixEpochDayNumber) * kSecondsPerDay - 1;

// Floor division, for the days of counts before 1970.
inline constexpr std::int64_t FloorDivide(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return q - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Day `dayNumber` at `secondOfDay` (0..86400; 86400 is 24:00, the next day's 00:00).
inline constexpr std::int64_t EpochSecondsOf(std::int64_t dayNumber, std::int64_t secondOfDay = 0) {
    return (dayNumber - kUnixEpochDayNumber) * kSecondsPerDay + secondOfDay;
}
// The day number of the day that holds `seconds`, and the second of that day (0..86399).
inline constexpr std::int64_t DayNumberOfEpochSeconds(std::int64_t seconds) {
    return FloorDivide(seconds, kSecondsPerDay) + kUnixEpochDayNumber;
}
inline constexpr int SecondOfDayOfEpochSeconds(std::int64_t seconds) {
    return static_cast<int>(seconds - FloorDivide(seconds, kSecondsPerDay) * kSecondsPerDay);
}

// A date value in whole seconds, rounded to the nearest second as the platform rounds a date to
// its fields (negative day counts carry their time of day mirrored: -1.25 is 29 December 1899
// 06:00). Nothing for a value that is not valid or lies outside the platform's range.
std::optional<std::int64_t> EpochSecondsOfOleDate(const COleDateTime& moment);
// The date value of `seconds`, built field by field as the platform builds a date from its fields
// (so it equals COleDateTime(y, mo, d, h, mi, s) for the same fields); not valid outside
// [kFirstEpochSecond, kLastEpochSecond].
COleDateTime OleDateOfEpochSeconds(std::int64_t seconds);

// The std::chrono forms of the two clocks, for callers that want them.
inline std::chrono::sys_seconds AsSysSeconds(std::int64_t instant) {
    return std::chrono::sys_seconds{std::chrono::seconds{instant}};
}
inline std::int64_t EpochSecondsOf(std::chrono::sys_seconds instant) {
    return instant.time_since_epoch().count();
}
inline std::chrono::local_seconds AsLocalSeconds(std::int64_t wallClock) {
    return std::chrono::local_seconds{std::chrono::seconds{wallClock}};
}
inline std::int64_t EpochSecondsOf(std::chrono::local_seconds wallClock) {
    return wallClock.time_since_epoch().count();
}

}  // namespace workcal

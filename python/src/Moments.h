// Python's dates and times as the library's seconds, and back. One file holds every use of
// CPython's datetime API (whose table of functions each file would have to import for itself).
//
// Seconds are counted from 1970-01-01 00:00 on a clock: on UTC's for an instant, on a calendar's
// own clocks for a wall-clock time. A datetime is read field by field, its microseconds rounded
// to the nearest second (half a second up); one with a zone (utcoffset() not None) carries the
// offset, which makes it an instant. Only the GIL's holder may call these.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>

namespace workcal::python {

// Imports the datetime API; once, when the module is imported.
void InitMoments();

// A moment as given from Python.
struct GivenMoment {
    std::int64_t local = 0;              // its wall-clock fields as seconds since 1970
    std::optional<std::int32_t> offset;  // seconds east of UTC, for a datetime with a zone
};

// A datetime.datetime, or a datetime.date (its 00:00); a TypeError for anything else, naming
// `what`.
GivenMoment ReadMoment(pybind11::handle value, const char* what);
// A datetime.date (a datetime is refused: it is more than a date), as seconds of its 00:00.
std::int64_t ReadDate(pybind11::handle value, const char* what);
// A datetime.time as seconds from 00:00 (rounded as above); nothing when `value` is no time.
std::optional<std::int64_t> ReadTimeOfDay(pybind11::handle value);
// A datetime.timedelta as whole seconds, rounded as above.
std::int64_t ReadDuration(pybind11::handle value, const char* what);

// A naive datetime of the clock reading `local`; None outside the years 1 to 9999.
pybind11::object NaiveDateTime(std::int64_t local);
// The datetime of `instant` in a zone `offset` seconds east of UTC, with that fixed offset as
// its tzinfo; None outside the years 1 to 9999.
pybind11::object ZonedDateTime(std::int64_t instant, std::int32_t offset);
pybind11::object Duration(std::int64_t seconds);
pybind11::object DateOf(std::int64_t local);       // the date of a clock reading
pybind11::object TimeOfDay(std::int64_t seconds);  // 0 <= seconds < 86400

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
void CivilFromDays(std::int64_t days, std::int64_t* year, unsigned* month, unsigned* day);

}  // namespace workcal::python

// A calendar's days and shifts as Python gives and takes them: dates and times of day as seconds,
// shift lists as (start, end) pairs, and the weekdays and shifts that the edits take, turned into
// the command line's own words so that its checks and messages apply.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "model/Array.h"
#include "platform/OleDateTime.h"
#include "service/Calendar.h"

namespace workcal::python {

constexpr std::int64_t kDay = 86400;

// The time of day of `time` in seconds; the date at 00:00 of `date` as seconds since 1970.
std::int64_t SecondOfDay(const COleDateTime& time);
std::int64_t LocalOfDate(const COleDateTime& date);
// The date of a clock reading (seconds since 1970), as the library's date at 00:00; a UsageError
// naming `what` outside the years 100 to 9999.
COleDateTime DateAt(std::int64_t local, const char* what);

// Shifts as plain data: (start, end) seconds of the day, an end of 0 meaning 24:00.
using ShiftList = std::vector<std::pair<std::int64_t, std::int64_t>>;
ShiftList ShiftsOf(const Array<COleDateTime>& starts, const Array<COleDateTime>& ends);
// [(datetime.time, datetime.time), ...]; GIL held.
pybind11::list ShiftsAsPython(const ShiftList& shifts);

// The shifts a Python caller gives, in the command line's words ("08:00-12:00,13:00-17:00",
// "off"): a str as it is; a sequence of (start, end) pairs of datetime.time or "HH:MM" texts,
// where an end of 00:00 is 24:00, the end of the day; an empty sequence or None is "off".
std::string ShiftsText(pybind11::handle shifts);

// Weekdays as Python numbers them (date.weekday(): 0 Monday .. 6 Sunday), names ("mon",
// "Monday") or ranges ("mon-fri"), one or an iterable of them; as the library numbers them.
std::vector<DataCalendar::WeekDay> Weekdays(pybind11::handle days);

}  // namespace workcal::python

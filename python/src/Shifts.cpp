/*
 * Converts dates, weekdays and shift lists between the library's values, plain seconds and Python
 * objects. Shifts are read in two steps: ShiftsOf copies the library's arrays into pairs of
 * seconds without touching Python, and ShiftsAsPython builds the Python list from those pairs. In
 * the other direction, ShiftsText and Weekdays check the types of what Python gives, and a text
 * passes through ShiftsText without being parsed.
 */
#include "python/src/Shifts.h"

#include <cstdio>

#include "host/Editing.h"
#include "python/src/Errors.h"
#include "python/src/Moments.h"

namespace workcal {

namespace py = pybind11;

}  // namespace workcal

namespace workcal::python {

namespace {

// 30600 gives "08:30:00".
std::string ClockText(std::int64_t seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

}  // namespace

std::int64_t SecondOfDay(const COleDateTime& time) {
    return time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond();
}

std::int64_t LocalOfDate(const COleDateTime& date) {
    return DaysFromCivil(date.GetYear(), static_cast<unsigned>(date.GetMonth()),
                         static_cast<unsigned>(date.GetDay())) *
           kDay;
}

// The division drops the time of day: 90000 / 86400 is day 1, so the result is 2 January 1970 at
// 00:00.
COleDateTime DateAt(std::int64_t local, const char* what) {
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(local / kDay, &year, &month, &day);
    if (year < 100 || year > 9999) {
        Raise(ErrorKind::usage, std::string(what) + ": calendars hold the years 100 to 9999");
    }
    return COleDateTime(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 0,
                        0, 0);
}

ShiftList ShiftsOf(const Array<COleDateTime>& starts, const Array<COleDateTime>& ends) {
    ShiftList shifts;
    // Stops at the shorter array, so a start without an end is left out.
    for (int i = 0; i < starts.GetCount() && i < ends.GetCount(); ++i) {
        shifts.emplace_back(SecondOfDay(starts[i]), SecondOfDay(ends[i]));
    }
    return shifts;
}

py::list ShiftsAsPython(const ShiftList& shifts) {
    py::list list;
    for (const auto& [start, end] : shifts) {
        list.append(py::make_tuple(TimeOfDay(start), TimeOfDay(end)));
    }
    return list;
}

std::string ShiftsText(py::handle shifts) {
    if (shifts.is_none()) {
        return "off";
    }
    if (py::isinstance<py::str>(shifts)) {
        return shifts.cast<std::string>();
    }
    std::string text;
    for (py::handle pair : py::iter(shifts)) {
        const py::sequence both = py::reinterpret_borrow<py::sequence>(pair);
        // A str of two characters is itself a sequence of size 2, so it has to be refused by type.
        // The size is asked for only once the pair is known to be a sequence.
        if (!py::isinstance<py::sequence>(pair) || py::isinstance<py::str>(pair) ||
            both.size() != 2) {
            throw py::type_error("each shift must be a (start, end) pair of datetime.time");
        }
        std::string parts[2];
        for (int i = 0; i < 2; ++i) {
            py::handle time = both[static_cast<size_t>(i)];
            if (const auto seconds = ReadTimeOfDay(time)) {
                // Only an end of 00:00 is rewritten: (22:00, 00:00) becomes "22:00:00-24:00",
                // while a start of 00:00 stays "00:00:00".
                parts[i] = (i == 1 && *seconds == 0) ? "24:00" : ClockText(*seconds);
            } else if (py::isinstance<py::str>(time)) {
                parts[i] = time.cast<std::string>();
            } else {
                throw py::type_error(
                    "a shift's start and end must be datetime.time (or \"HH:MM\")");
            }
        }
        text += (text.empty() ? "" : ",") + parts[0] + "-" + parts[1];
    }
    return text.empty() ? "off" : text;
}

std::vector<DataCalendar::WeekDay> Weekdays(py::handle days) {
    std::vector<DataCalendar::WeekDay> found;
    auto one = [&](py::handle day) {
        if (py::isinstance<py::str>(day)) {
            return Guarded(ErrorKind::usage,
                           [&] { return WeekdaysArgument(day.cast<std::string>()); });
        }
        // Python's bool is a subclass of int, so True would otherwise pass as Tuesday.
        if (py::isinstance<py::int_>(day) && !py::isinstance<py::bool_>(day)) {
            const int number = day.cast<int>();
            if (number < 0 || number > 6) {
                Raise(ErrorKind::usage,
                      "weekday " + std::to_string(number) +
                          " is none: 0 is Monday and 6 Sunday, as date.weekday()");
            }
            // Python counts from Monday = 0, the library from Sunday = 1: Monday 0 gives 1 % 7 + 1
            // = 2, Sunday 6 gives 7 % 7 + 1 = 1.
            return std::vector<DataCalendar::WeekDay>{
                static_cast<DataCalendar::WeekDay>((number + 1) % 7 + 1)};
        }
        throw py::type_error("a weekday is 0 (Monday) to 6 (Sunday), or a name like \"mon\"");
    };
    // A str is iterable too, so it must be caught here, or "mon" would be read letter by letter.
    if (py::isinstance<py::str>(days) || py::isinstance<py::int_>(days)) {
        return one(days);
    }
    for (py::handle day : py::iter(days)) {
        // One item can stand for several days (a range such as "mon-fri"); days given twice stay
        // twice in the result, in the order given.
        for (const auto d : one(day)) {
            found.push_back(d);
        }
    }
    if (found.empty()) {
        Raise(ErrorKind::usage, "no weekday is given");
    }
    return found;
}

}  // namespace workcal::python

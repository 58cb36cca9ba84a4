/*
 * Converts between CPython's date and time objects and plain counts of seconds. The Read functions
 * check the type, take the fields apart and round the microseconds, going through DaysFromCivil
 * where there is a date. The functions that build objects split the seconds with FloorDiv, get the
 * date back from CivilFromDays and pass the new reference through Steal, which throws if Python
 * reported an error. InitMoments has to succeed before the others touch a Python object, since the
 * datetime macros read the table it loads.
 */
#include "python/src/Moments.h"

#include <datetime.h>

#include <map>

#include "python/src/Errors.h"

namespace workcal {

namespace py = pybind11;

}  // namespace workcal

namespace workcal::python {

namespace {

constexpr std::int64_t kDay = 86400;

// Rounds toward minus infinity, where C++ division rounds toward zero. One second before 1970
// needs this: FloorDiv(-1, 86400) is -1, which leaves second 86399 of the day before, while -1 /
// 86400 would give day 0 and a negative time.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Microseconds rounded to the nearest second, half a second up.
std::int64_t RoundedSeconds(std::int64_t seconds, std::int64_t microseconds) {
    return seconds + (microseconds >= 500000 ? 1 : 0);
}

[[noreturn]] void WrongType(const char* what, const char* wanted, py::handle value) {
    throw py::type_error(std::string(what) + " must be " + wanted + ", not " +
                         Py_TYPE(value.ptr())->tp_name);
}

// The fixed-offset zones handed out, by offset (made once each, kept for the process).
PyObject* FixedZone(std::int32_t offset) {
    // The map has no lock of its own and relies on the GIL. It owns one reference per zone, so
    // callers get a borrowed pointer and must not release it.
    static std::map<std::int32_t, PyObject*> zones;
    auto found = zones.find(offset);
    if (found != zones.end()) {
        return found->second;
    }
    // A negative offset is fine here, as Python normalizes it: -3600 becomes -1 day and 82800
    // seconds.
    PyObject* delta = PyDelta_FromDSU(0, offset, 0);
    if (delta == nullptr) {
        throw py::error_already_set();
    }
    PyObject* zone = offset == 0 ? PyDateTime_TimeZone_UTC : PyTimeZone_FromOffset(delta);
    Py_DECREF(delta);
    if (zone == nullptr) {
        throw py::error_already_set();
    }
    // The UTC object is borrowed from the datetime API, while PyTimeZone_FromOffset returns a new
    // reference. The extra count makes both cases owned by the map.
    if (offset == 0) {
        Py_INCREF(zone);
    }
    zones.emplace(offset, zone);
    return zone;
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Howard Hinnant's days_from_civil: eras of 400 years from 0000-03-01.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(y, 400);
    const auto yoe = static_cast<unsigned>(y - era * 400);                // [0, 399]
    // Years start in March here, so a leap day falls at the very end and cannot shift the months
    // before it. January counts as month 10 of the previous year: for 1970-01-01, yoe is 369 and
    // doy is 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;  // [0, 365]
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;           // [0, 146096]
    // Moves day 0 from 0000-03-01 to 1970-01-01. For that date era is 4 and doe is 135080, and 4 *
    // 146097 + 135080 - 719468 is 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t* year, unsigned* month, unsigned* day) {
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const auto doe = static_cast<unsigned>(z - era * 146097);                    // [0, 146096]
    // The corrections take out the leap days before dividing, so that the last day of a leap year
    // does not spill into the next year. For doe 135080 this is (135080 - 92 + 3 - 0) / 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
    // Months counted from March, so doy 306 gives 10, which is January; the year then goes up by
    // one because it began in the March before.
    const unsigned mp = (5 * doy + 2) / 153;                                     // [0, 11]
    *day = doy - (153 * mp + 2) / 5 + 1;                                         // [1, 31]
    *month = mp < 10 ? mp + 3 : mp - 9;                                          // [1, 12]
    *year = static_cast<std::int64_t>(yoe) + era * 400 + (*month <= 2 ? 1 : 0);
}

void InitMoments() {
    PyDateTime_IMPORT;
    // A failed import leaves the table null with a Python error set, and that error is passed on.
    if (PyDateTimeAPI == nullptr) {
        throw py::error_already_set();
    }
}

GivenMoment ReadMoment(py::handle value, const char* what) {
    PyObject* v = value.ptr();
    GivenMoment moment;
    // A datetime is also a date to Python, so this test must come before PyDate_Check, or the time
    // of day would be lost.
    if (PyDateTime_Check(v)) {
        const std::int64_t days =
            DaysFromCivil(PyDateTime_GET_YEAR(v), PyDateTime_GET_MONTH(v), PyDateTime_GET_DAY(v));
        // Rounding may carry into the next day: 23:59:59.5 on 1970-01-01 gives 86400. `local`
        // stays the wall-clock reading even with a zone; the instant is `local` minus `offset`.
        moment.local =
            RoundedSeconds(days * kDay + PyDateTime_DATE_GET_HOUR(v) * 3600 +
                               PyDateTime_DATE_GET_MINUTE(v) * 60 + PyDateTime_DATE_GET_SECOND(v),
                           PyDateTime_DATE_GET_MICROSECOND(v));
        PyObject* zone = PyDateTime_DATE_GET_TZINFO(v);
        if (zone != Py_None) {
            py::object offset = value.attr("utcoffset")();
            // A tzinfo may answer None, and the moment then counts as one without a zone.
            if (!offset.is_none()) {
                moment.offset = static_cast<std::int32_t>(ReadDuration(offset, what));
            }
        }
        return moment;
    }
    if (PyDate_Check(v)) {
        moment.local =
            DaysFromCivil(PyDateTime_GET_YEAR(v), PyDateTime_GET_MONTH(v), PyDateTime_GET_DAY(v)) *
            kDay;
        return moment;
    }
    WrongType(what, "a datetime.datetime or datetime.date", value);
}

std::int64_t ReadDate(py::handle value, const char* what) {
    PyObject* v = value.ptr();
    // The second test is needed because PyDate_Check accepts a datetime as well.
    if (!PyDate_Check(v) || PyDateTime_Check(v)) {
        WrongType(what, "a datetime.date", value);
    }
    return DaysFromCivil(PyDateTime_GET_YEAR(v), PyDateTime_GET_MONTH(v), PyDateTime_GET_DAY(v)) *
           kDay;
}

std::optional<std::int64_t> ReadTimeOfDay(py::handle value) {
    PyObject* v = value.ptr();
    if (!PyTime_Check(v)) {
        return std::nullopt;
    }
    // The result can reach 86400, since 23:59:59.5 and later round up to the end of the day.
    return RoundedSeconds(PyDateTime_TIME_GET_HOUR(v) * 3600 + PyDateTime_TIME_GET_MINUTE(v) * 60 +
                              PyDateTime_TIME_GET_SECOND(v),
                          PyDateTime_TIME_GET_MICROSECOND(v));
}

std::int64_t ReadDuration(py::handle value, const char* what) {
    PyObject* v = value.ptr();
    if (!PyDelta_Check(v)) {
        WrongType(what, "a datetime.timedelta", value);
    }
    // Python keeps only the days negative, with seconds and microseconds counted upward from
    // there. Minus half a second is stored as -1 day, 86399 seconds and 500000 microseconds, which
    // gives -1 + 1 = 0.
    return RoundedSeconds(static_cast<std::int64_t>(PyDateTime_DELTA_GET_DAYS(v)) * kDay +
                              PyDateTime_DELTA_GET_SECONDS(v),
                          PyDateTime_DELTA_GET_MICROSECONDS(v));
}

namespace {

PyObject* DateTimeFields(std::int64_t local, PyObject* zone) {
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    const std::int64_t days = FloorDiv(local, kDay);
    const std::int64_t second = local - days * kDay;
    CivilFromDays(days, &year, &month, &day);
    if (year < 1 || year > 9999) {
        // Returns a new reference to None, so Steal can take it over just like a datetime.
        Py_RETURN_NONE;
    }
    return PyDateTimeAPI->DateTime_FromDateAndTime(
        static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
        static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
        static_cast<int>(second % 60), 0, zone, PyDateTimeAPI->DateTimeType);
}

py::object Steal(PyObject* made) {
    if (made == nullptr) {
        throw py::error_already_set();
    }
    return py::reinterpret_steal<py::object>(made);
}

}  // namespace

py::object NaiveDateTime(std::int64_t local) {
    return Steal(DateTimeFields(local, Py_None));
}

py::object ZonedDateTime(std::int64_t instant, std::int32_t offset) {
    // The year limit applies to the shifted reading, not to the instant. Instant 0 with offset
    // 3600 becomes 1970-01-01 01:00+01:00.
    return Steal(DateTimeFields(instant + offset, FixedZone(offset)));
}

py::object Duration(std::int64_t seconds) {
    const std::int64_t days = FloorDiv(seconds, kDay);
    return Steal(
        PyDelta_FromDSU(static_cast<int>(days), static_cast<int>(seconds - days * kDay), 0));
}

py::object DateOf(std::int64_t local) {
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    // There is no check of the year as in DateTimeFields: outside 1 to 9999 Python raises
    // ValueError, which Steal throws.
    CivilFromDays(FloorDiv(local, kDay), &year, &month, &day);
    return Steal(
        PyDate_FromDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)));
}

py::object TimeOfDay(std::int64_t seconds) {
    // 3661 becomes 01:01:01, whereas 86400 would give hour 24, which Python refuses with a
    // ValueError.
    return Steal(PyTime_FromTime(static_cast<int>(seconds / 3600),
                                 static_cast<int>(seconds / 60 % 60),
                                 static_cast<int>(seconds % 60), 0));
}

}  // namespace workcal::python

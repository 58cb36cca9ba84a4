// The OLE Automation date conversions, for English (United States), every locale here being that
// one. A DATE is a day count since 30 December 1899 whose fraction is the time of day; a negative
// count carries the time of day mirrored, away from zero: -1.25 is 29 December 1899 06:00.
// Dates run from 1 January 100 to 31 December 9999.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/DateConstants.h"
#include "platform/Win32Types.h"

namespace workcal {

// Text to date. Understands times of day ("H:M", "H:M:S", with ':' or '.' between the fields,
// or "H" with a meridian; AM/PM/A/P in any case; blanks anywhere) and numeric "M/d/yyyy" dates
// (two-digit years 1950..2049), a date and a time in either order. Anything else, and fields out
// of range, fail with DISP_E_TYPEMISMATCH; the output is then left unchanged.
// VAR_TIMEVALUEONLY answers the time of day alone, VAR_DATEVALUEONLY the date alone.
HRESULT VarDateFromStr(LPCWSTR text, LCID lcid, ULONG flags, DATE* result);

// Date to text: "M/d/yyyy h:mm:ss tt", the time alone when the day part is 0, the date alone when
// the time is 0. Rounds to the nearest second (a half second up) as VariantTimeToSystemTime
// does, so the text is one VarDateFromStr reads. E_INVALIDARG out of range.
// The caller frees the string with SysFreeString.
HRESULT VarBstrFromDate(DATE date, LCID lcid, ULONG flags, BSTR* result);

// Fields to date. Fails (FALSE, output unchanged) for a month above 12, a day above 31 or a year
// above 9999; other out-of-range fields roll over into the neighbouring units (day 0 is the last
// day of the previous month, hour 24 the next day). Years 0..49 are 2000..2049, 50..99 1950..1999.
// Milliseconds are ignored.
int SystemTimeToVariantTime(const SYSTEMTIME* fields, DATE* result);

// Date to fields, rounded to the nearest second (milliseconds 0), but never past 31 December
// 9999 23:59:59. FALSE out of range, output unchanged.
int VariantTimeToSystemTime(DATE date, SYSTEMTIME* fields);

// Rounds a time of day in [0, 1) to whole seconds: successive truncations after a tiny nudge,
// so that values a hair below a whole second (the usual result of adding h/24 + m/1440 + s/86400
// in doubles) land on it, then a remainder above half a second rounds up. 24:00:00 is possible.
inline int RoundedSecondOfDay(double timeOfDay) {
    double x = (timeOfDay + 1e-11) * 24.0;
    int hour = static_cast<int>(x);  // [0, 24]
    x = (x - hour) * 60.0;
    int minute = static_cast<int>(x);  // [0, 59]
    x = (x - minute) * 60.0;
    int second = static_cast<int>(x);  // [0, 59]
    if (x - second > 0.5) {
        ++second;
    }
    return hour * 3600 + minute * 60 + second;  // [0, 86400]
}

// The two halves of the conversions above, for callers that step through many days:
// the calendar day that VariantTimeToSystemTime gives `date` (its day part, plus one when the
// time of day rounds up to 24:00:00) and its time of day rounded to the second (0..86399).
// False out of range.
// The day is the day count truncated toward zero; the time of day is the distance from it, so a
// negative count carries its time mirrored. A time that rounds up to 24:00 carries into the next
// calendar day (for negative counts too: -2.9999999 is 29 December 1899 00:00), except past the
// last day of the range: a value a hair below 1 January 10000 is 31 December 9999 23:59:59, so
// that every value in range has fields (and a text) in range.
inline bool SplitOleDate(DATE date, std::int64_t* dayNumber, int* secondOfDay) {
    if (!(date > kOleDateLowerBound && date < kOleDateUpperBound)) {
        return false;
    }
    double dayPart = std::trunc(date);             // [-657434, 2958465]
    double timeOfDay = std::fabs(date - dayPart);  // [0, 1)
    auto day = static_cast<std::int64_t>(dayPart);
    int second = RoundedSecondOfDay(timeOfDay);
    if (second >= kSecondsPerDay) {
        if (day == civil::kLastDay) {
            second = kSecondsPerDay - 1;
        } else {
            second -= kSecondsPerDay;
            ++day;
        }
    }
    *dayNumber = day;
    *secondOfDay = second;
    return true;
}
// Day `dayNumber` at hour:minute:second (each in its range), summed field by field as
// SystemTimeToVariantTime sums it.
DATE OleDateFromParts(std::int64_t dayNumber, int hour, int minute, int second);

BSTR SysAllocString(const wchar_t* text);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

}  // namespace workcal

// Conversions between OLE dates, calendar fields and text.
#include "platform/OleAuto.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/CivilDay.h"

namespace workcal {

namespace {

bool InRange(double date) {
    return date > kOleDateLowerBound && date < kOleDateUpperBound;
}

// Splits a date into calendar fields, rounding the time of day to the nearest second.
// REQUIRES: InRange(date).
SYSTEMTIME SplitDate(double date) {
    std::int64_t dayNumber = 0;
    int secondOfDay = 0;
    SplitOleDate(date, &dayNumber, &secondOfDay);
    civil::YearMonthDay ymd = civil::CivilOf(dayNumber);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(ymd.year);
    st.wMonth = static_cast<WORD>(ymd.month);
    st.wDay = static_cast<WORD>(ymd.day);
    st.wDayOfWeek = static_cast<WORD>(civil::WeekdayOf(dayNumber));
    st.wHour = static_cast<WORD>(secondOfDay / 3600);
    st.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
    st.wSecond = static_cast<WORD>(secondOfDay % 60);
    st.wMilliseconds = 0;
    return st;
}

std::wstring FormatDatePart(const SYSTEMTIME& st) {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%u/%u/%u", st.wMonth, st.wDay, st.wYear);
    return buffer;
}

std::wstring FormatTimePart(const SYSTEMTIME& st) {
    unsigned hour12 = st.wHour % 12 == 0 ? 12u : st.wHour % 12u;
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%u:%02u:%02u %ls", hour12, st.wMinute, st.wSecond,
                  st.wHour < 12 ? L"AM" : L"PM");
    return buffer;
}

}  // namespace

DATE OleDateFromParts(std::int64_t dayNumber, int hour, int minute, int second) {
    // Summed field by field, in this order, as the platform does (the last bit depends on it).
    auto day = static_cast<double>(dayNumber);
    if (dayNumber >= 0) {
        return day + hour / 24.0 + minute / 1440.0 + second / 86400.0;
    }
    return day - hour / 24.0 - minute / 1440.0 - second / 86400.0;
}

int SystemTimeToVariantTime(const SYSTEMTIME* fields, DATE* result) {
    if (fields == nullptr || result == nullptr) {
        return FALSE;
    }
    if (fields->wMonth > 12 || fields->wDay > 31 || fields->wYear > kOleDateLastYear) {
        return FALSE;
    }
    auto year = static_cast<int>(FullYear(fields->wYear));
    unsigned month = fields->wMonth;
    if (month == 0) {  // December of the year before
        month = 12;
        --year;
    }
    std::int64_t dayNumber = civil::DayNumberOf(year, month, fields->wDay);

    // The time fields are signed 16-bit values: hour 65535 is one hour before midnight.
    std::int64_t seconds =
        static_cast<std::int64_t>(static_cast<std::int16_t>(fields->wHour)) * 3600 +
        static_cast<std::int64_t>(static_cast<std::int16_t>(fields->wMinute)) * 60 +
        static_cast<std::int16_t>(fields->wSecond);
    std::int64_t carry = seconds >= 0 ? seconds / kSecondsPerDay
                                      : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
    seconds -= carry * kSecondsPerDay;  // [0, 86399]
    dayNumber += carry;

    *result = OleDateFromParts(dayNumber, static_cast<int>(seconds / 3600),
                               static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return TRUE;
}

int VariantTimeToSystemTime(DATE date, SYSTEMTIME* fields) {
    if (fields == nullptr || !InRange(date)) {
        return FALSE;
    }
    *fields = SplitDate(date);
    return TRUE;
}

HRESULT VarBstrFromDate(DATE date, LCID /*lcid*/, ULONG flags, BSTR* result) {
    if (result == nullptr) {
        return E_INVALIDARG;
    }
    if (!InRange(date)) {
        return E_INVALIDARG;
    }
    SYSTEMTIME st = SplitDate(date);
    double dayPart = std::trunc(date);
    double fraction = date - dayPart;

    // The date is left out when the day part is 0 and the time when the fraction is 0 (within
    // 1e-12), judged on the unrounded value; the flags then keep one part only. So a whole day
    // has no time-only text, while day 0 keeps its date-only text, 12/30/1899.
    bool showDate = dayPart != 0.0;
    bool showTime = !showDate || std::fabs(fraction) > 1e-12;
    std::wstring text;
    if ((flags & VAR_TIMEVALUEONLY) != 0) {
        text = showTime ? FormatTimePart(st) : L"";
    } else if ((flags & VAR_DATEVALUEONLY) != 0) {
        text = FormatDatePart(st);
    } else if (!showDate) {
        text = FormatTimePart(st);
    } else if (!showTime) {
        text = FormatDatePart(st);
    } else {
        text = FormatDatePart(st) + L" " + FormatTimePart(st);
    }
    *result = SysAllocString(text.c_str());
    return *result != nullptr ? S_OK : E_OUTOFMEMORY;
}

BSTR SysAllocString(const wchar_t* text) {
    if (text == nullptr) {
        return nullptr;
    }
    size_t length = std::wcslen(text);
    auto* copy = new wchar_t[length + 1];
    std::wmemcpy(copy, text, length + 1);
    return copy;
}

void SysFreeString(BSTR text) {
    delete[] text;
}

UINT SysStringLen(BSTR text) {
    return text == nullptr ? 0 : static_cast<UINT>(std::wcslen(text));
}

}  // namespace workcal

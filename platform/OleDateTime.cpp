/*
 * Builds, reads, formats and shifts OLE dates, pairing a day count with a status that decides
 * whether the count may be used. Calendar fields go in through SetDateTime and come out through
 * GetAsSystemTime, both resting on the OleAuto conversions. Arithmetic first moves to the
 * continuous day scale, because raw negative counts run their time of day backwards, and then
 * returns. Spans are plain numbers of days and need no such step.
 */
#include "platform/OleDateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <limits>

#include "platform/Clock.h"

namespace workcal {

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(const SYSTEMTIME& fields) {
    SetDateTime(fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute,
                fields.wSecond);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    SYSTEMTIME fields{};
    fields.wYear = static_cast<WORD>(year);
    fields.wMonth = static_cast<WORD>(month);
    fields.wDay = static_cast<WORD>(day);
    fields.wHour = static_cast<WORD>(hour);
    fields.wMinute = static_cast<WORD>(minute);
    fields.wSecond = static_cast<WORD>(second);
    // Set before the conversion, so that both a refused conversion and a failed comparison below
    // leave the date invalid.
    m_status = invalid;
    double value = 0.0;
    if (SystemTimeToVariantTime(&fields, &value) == FALSE) {
        return m_status;
    }
    m_dt = value;
    // The conversion rolls impossible fields over (31 April is 1 May); such input is not a date.
    SYSTEMTIME back{};
    // The comparison uses the int arguments, not the narrowed WORDs, so a year of 67560, which
    // narrows to 2024, is still rejected. So are hour 24, which comes back as hour 0, and year 24,
    // which comes back as 2024. In these cases m_dt already holds the rolled-over value; only the
    // status tells.
    if (VariantTimeToSystemTime(value, &back) != FALSE && back.wYear == year &&
        back.wMonth == month && back.wDay == day && back.wHour == hour && back.wMinute == minute &&
        back.wSecond == second) {
        m_status = valid;
    }
    return m_status;
}

int COleDateTime::SetDate(int year, int month, int day) {
    return SetDateTime(year, month, day, 0, 0, 0);
}

// 30 December 1899 is day 0, so m_dt becomes the bare time of day: 18:00 gives 0.75. A date held
// before is lost.
int COleDateTime::SetTime(int hour, int minute, int second) {
    return SetDateTime(1899, 12, 30, hour, minute, second);
}

// On false the fields are not written, so callers may read them only after a true result. A valid
// status is not enough: a count outside the OLE range fails too.
bool COleDateTime::GetAsSystemTime(SYSTEMTIME& fields) const {
    return m_status == valid && VariantTimeToSystemTime(m_dt, &fields) != FALSE;
}

namespace {

constexpr int kFieldError = -1;

}  // namespace

int COleDateTime::GetYear() const {
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wYear : kFieldError;
}

int COleDateTime::GetMonth() const {
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wMonth : kFieldError;
}

int COleDateTime::GetDay() const {
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wDay : kFieldError;
}

int COleDateTime::GetHour() const {
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wHour : kFieldError;
}

int COleDateTime::GetMinute() const {
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wMinute : kFieldError;
}

int COleDateTime::GetSecond() const {
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wSecond : kFieldError;
}

// wDayOfWeek counts from 0 for Sunday, hence the added 1.
int COleDateTime::GetDayOfWeek() const {
    SYSTEMTIME st;
    return GetAsSystemTime(st) ? st.wDayOfWeek + 1 : kFieldError;
}

int COleDateTime::GetDayOfYear() const {
    SYSTEMTIME st;
    if (!GetAsSystemTime(st)) {
        return kFieldError;
    }
    // Both dates are taken at midnight, so the difference is a whole number of days: for 1 March
    // 2024 it is 60, giving day 61.
    COleDateTime first(st.wYear, 1, 1, 0, 0, 0);
    COleDateTime day(st.wYear, st.wMonth, st.wDay, 0, 0, 0);
    return static_cast<int>(ToContinuousDays(day.m_dt) - ToContinuousDays(first.m_dt)) + 1;
}

bool COleDateTime::ParseDateTime(const wchar_t* text, DWORD flags, LCID lcid) {
    if (text == nullptr) {
        // Only the status changes here; m_dt keeps its earlier count, and the call still reports
        // success.
        m_status = null;
        return true;
    }
    double value = 0.0;
    HRESULT hr = VarDateFromStr(text, lcid, flags, &value);
    if (FAILED(hr)) {
        m_dt = hr == DISP_E_TYPEMISMATCH ? 0.0 : -1.0;
        m_status = invalid;
        return false;
    }
    m_dt = value;
    m_status = valid;
    return true;
}

CString COleDateTime::Format(DWORD flags, LCID lcid) const {
    if (m_status == null) {
        return CString();
    }
    BSTR text = nullptr;
    // The status is tested first, so no string is allocated for an invalid date. On success the
    // string is ours to free, once the result has been built from it.
    if (m_status != valid || FAILED(VarBstrFromDate(m_dt, lcid, flags, &text))) {
        return CString(L"Invalid DateTime");
    }
    CString result(text);
    SysFreeString(text);
    return result;
}

CString COleDateTime::Format(const wchar_t* format) const {
    if (m_status == null) {
        return CString();
    }
    SYSTEMTIME st;
    if (format == nullptr || !GetAsSystemTime(st)) {
        return CString(L"Invalid DateTime");
    }
    static const wchar_t* const kMonthNames[] = {
        L"January", L"February", L"March",     L"April",   L"May",      L"June",
        L"July",    L"August",   L"September", L"October", L"November", L"December"};
    CString out;
    for (const wchar_t* p = format; *p != L'\0'; ++p) {
        // A percent sign that ends the format has no code after it and is copied as it stands.
        // This test also keeps the step below from passing the terminator.
        if (*p != L'%' || p[1] == L'\0') {
            out += *p;
            continue;
        }
        ++p;
        CString field;
        switch (*p) {
            case L'Y':
                field.Format(L"%d", st.wYear);
                break;
            case L'y':
                field.Format(L"%02d", st.wYear % 100);
                break;
            case L'm':
                field.Format(L"%02d", st.wMonth);
                break;
            case L'd':
                field.Format(L"%02d", st.wDay);
                break;
            case L'H':
                field.Format(L"%02d", st.wHour);
                break;
            case L'I':
                // Hours 0 and 12 both show as 12, and 13 shows as 01.
                field.Format(L"%02d", st.wHour % 12 == 0 ? 12 : st.wHour % 12);
                break;
            case L'M':
                field.Format(L"%02d", st.wMinute);
                break;
            case L'S':
                field.Format(L"%02d", st.wSecond);
                break;
            case L'p':
                field = st.wHour < 12 ? L"AM" : L"PM";
                break;
            case L'j':
                field.Format(L"%03d", GetDayOfYear());
                break;
            case L'A':
                field = kWeekdayNames[st.wDayOfWeek];
                break;
            case L'a':
                field = CString(kWeekdayNames[st.wDayOfWeek]).Left(3);
                break;
            case L'B':
                field = kMonthNames[st.wMonth - 1];
                break;
            case L'b':
                field = CString(kMonthNames[st.wMonth - 1]).Left(3);
                break;
            case L'%':
                field = L"%";
                break;
            default:
                // An unknown code is kept with its percent sign, so %Q comes out as %Q.
                field = CString(L'%') + *p;
                break;
        }
        out += field;
    }
    return out;
}

// Goes through the SYSTEMTIME constructor, which drops milliseconds, so the result is in whole
// seconds.
COleDateTime COleDateTime::GetCurrentTime() {
    return COleDateTime(GetLocalTime());
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
    COleDateTime result(*this);
    result += span;
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const {
    COleDateTime result(*this);
    result -= span;
    return result;
}

COleDateTime& COleDateTime::operator+=(const COleDateTimeSpan& span) {
    if (span.m_status != COleDateTimeSpan::valid) {
        // A null span makes the date null and an invalid one makes it invalid, whatever status the
        // date had; m_dt stays as it was.
        m_status = span.m_status == COleDateTimeSpan::null ? null : invalid;
        return *this;
    }
    // Adding 0.5 to -1.25 (29 December 1899 06:00) goes through -0.75 and -0.25 to -1.75, which is
    // 18:00 the same day. Adding to the raw count would give -0.75, 18:00 on the 30th. The sum is
    // not checked against the OLE range, so a valid status can survive a result that has no
    // calendar fields.
    m_dt = FromContinuousDays(ToContinuousDays(m_dt) + span.m_span);
    return *this;
}

COleDateTime& COleDateTime::operator-=(const COleDateTimeSpan& span) {
    // Negation carries the span's status along, so null and invalid spans act here as they do in
    // +=.
    return *this += -span;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const {
    // From -1.25 to 0.25 the continuous values are -0.75 and 0.25, one day apart, where the raw
    // counts differ by 1.5.
    COleDateTimeSpan span(ToContinuousDays(m_dt) - ToContinuousDays(other.m_dt));
    if (m_status != valid || other.m_status != valid) {
        // Null wins over invalid when the two dates have different faults.
        span.m_status = (m_status == null || other.m_status == null) ? COleDateTimeSpan::null
                                                                     : COleDateTimeSpan::invalid;
    }
    return span;
}

COleDateTimeSpan::COleDateTimeSpan(long days, int hours, int minutes, int seconds) {
    SetDateTimeSpan(days, hours, minutes, seconds);
}

void COleDateTimeSpan::SetDateTimeSpan(long days, int hours, int minutes, int seconds) {
    // The fields are not limited to their usual ranges: 36 hours make 1.5 days, and negative
    // fields subtract.
    m_span = static_cast<double>(days) + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
    m_status = valid;
}

long COleDateTimeSpan::GetDays() const {
    // The platform's long is 32 bits: a longer span (no two dates are that far apart) saturates.
    constexpr double kMost = std::numeric_limits<std::int32_t>::max();
    constexpr double kLeast = std::numeric_limits<std::int32_t>::min();
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(m_span)) {
        return 0;
    }
    return static_cast<long>(std::clamp(std::trunc(m_span), kLeast, kMost));
}

namespace {

// Whole seconds of the part of a span below one day, rounded to the nearest second.
long SecondsOfDay(double span) {
    // The sign is dropped, so -1.25 days has GetDays -1 but GetHours 6. Rounding absorbs the small
    // errors left by summing fractions of a day, and the remainder keeps the result within 0 to
    // 86399.
    double fraction = std::fabs(span - std::trunc(span));
    return std::lround(fraction * kSecondsPerDay) % kSecondsPerDay;
}

}  // namespace

int COleDateTimeSpan::GetHours() const {
    return static_cast<int>(SecondsOfDay(m_span) / 3600);
}
int COleDateTimeSpan::GetMinutes() const {
    return static_cast<int>(SecondsOfDay(m_span) / 60 % 60);
}
int COleDateTimeSpan::GetSeconds() const {
    return static_cast<int>(SecondsOfDay(m_span) % 60);
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& other) const {
    COleDateTimeSpan r(m_span + other.m_span);
    // The left operand's status wins unless it is valid: null plus invalid is null, while invalid
    // plus null is invalid.
    r.m_status = m_status == valid ? other.m_status : m_status;
    return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& other) const {
    return *this + -other;
}

COleDateTimeSpan COleDateTimeSpan::operator-() const {
    COleDateTimeSpan r(-m_span);
    // The constructor marks the new span valid, so the status has to be copied over.
    r.m_status = m_status;
    return r;
}

}  // namespace workcal

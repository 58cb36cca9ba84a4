// COleDateTime: a moment as an OLE date (a day count since 30 December 1899 whose fraction is the
// time of day; negative counts carry the time of day mirrored, -1.25 being 29 December 1899
// 06:00) with a status: valid, invalid or null (an empty value).
//
// Comparison is the system's own, not the raw double's:
// - two times are equal when their statuses are the same and either both are null, or both are
//   valid and their day counts differ by less than half a second (1/172800 of a day); two invalid
//   times are never equal;
// - one time is earlier (later) than another only when both are valid and its value on the
//   continuous day scale is strictly smaller (greater), without tolerance.
// A date built from calendar fields is valid only when converting it back gives the same fields.
// Midnight as 24:00 belongs to the work shifts, not to this class.
#pragma once

#include <cmath>

#include "platform/DateConstants.h"
#include "platform/OleAuto.h"
#include "platform/String.h"
#include "platform/Win32Types.h"

namespace workcal {

class COleDateTimeSpan;

// The continuous day scale, on which negative day counts are ordered like positive ones:
// a value at or below minus half a second, v, stands for 2*ceil(v) - v.
inline double ToContinuousDays(double dayCount) {
    return dayCount > -kHalfSecond ? dayCount : 2.0 * std::ceil(dayCount) - dayCount;
}
// Back from the continuous scale: a value at or below minus half a second, w, is 2*floor(w) - w.
inline double FromContinuousDays(double continuousDays) {
    return continuousDays > -kHalfSecond ? continuousDays
                                         : 2.0 * std::floor(continuousDays) - continuousDays;
}

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() : m_dt(0.0), m_status(valid) {}
    COleDateTime(double dayCount) : m_dt(dayCount), m_status(valid) {}  // NOLINT: as the platform's
    COleDateTime(int year, int month, int day, int hour, int minute, int second);
    COleDateTime(const SYSTEMTIME& fields);  // NOLINT: as the platform's

    // Each returns 0 (valid) on success and the invalid status otherwise.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day);
    int SetTime(int hour, int minute, int second);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    // Calendar fields of a valid date, rounded to the second; -1 when not valid.
    bool GetAsSystemTime(SYSTEMTIME& fields) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;  // 1 = Sunday .. 7 = Saturday
    int GetDayOfYear() const;  // 1 = 1 January

    // Text to date (VarDateFromStr). A null text makes the value null. On failure the value is
    // invalid with day count 0 for a type mismatch and -1 otherwise.
    bool ParseDateTime(const wchar_t* text, DWORD flags = 0, LCID lcid = LANG_USER_DEFAULT);
    // Date to text (VarBstrFromDate); empty for a null value, "Invalid DateTime" for an invalid
    // one.
    CString Format(DWORD flags = 0, LCID lcid = LANG_USER_DEFAULT) const;
    // strftime-like: %Y %m %d %H %M %S %I %p %y %j %a %A %b %B %%.
    CString Format(const wchar_t* format) const;

    static COleDateTime GetCurrentTime();

    operator DATE() const { return m_dt; }  // NOLINT: as the platform's

    bool operator==(const COleDateTime& other) const {
        if (m_status != other.m_status) {
            return false;
        }
        if (m_status == null) {
            return true;
        }
        return m_status == valid && std::fabs(m_dt - other.m_dt) < kHalfSecond;
    }
    bool operator!=(const COleDateTime& other) const { return !(*this == other); }
    bool operator<(const COleDateTime& other) const {
        return m_status == valid && other.m_status == valid &&
               ToContinuousDays(m_dt) < ToContinuousDays(other.m_dt);
    }
    bool operator>(const COleDateTime& other) const { return other < *this; }
    bool operator<=(const COleDateTime& other) const { return *this < other || *this == other; }
    bool operator>=(const COleDateTime& other) const { return *this > other || *this == other; }

    // Day arithmetic on the continuous scale; the status stays unless the span is not valid.
    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    COleDateTime& operator+=(const COleDateTimeSpan& span);
    COleDateTime& operator-=(const COleDateTimeSpan& span);
    COleDateTimeSpan operator-(const COleDateTime& other) const;

    DATE m_dt;
    DateTimeStatus m_status;
};

// A length of time in days (the fraction being part of a day), with the same statuses.
class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() : m_span(0.0), m_status(valid) {}
    COleDateTimeSpan(double days) : m_span(days), m_status(valid) {}  // NOLINT: as the platform's
    COleDateTimeSpan(long days, int hours, int minutes, int seconds);

    void SetDateTimeSpan(long days, int hours, int minutes, int seconds);
    DateTimeSpanStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeSpanStatus status) { m_status = status; }

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24.0; }
    double GetTotalMinutes() const { return m_span * 1440.0; }
    double GetTotalSeconds() const { return m_span * 86400.0; }
    long GetDays() const;  // truncated toward zero, saturating at the 32-bit range; 0 for NaN
    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;

    COleDateTimeSpan operator+(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& other) const;
    COleDateTimeSpan operator-() const;
    bool operator==(const COleDateTimeSpan& other) const {
        return m_status == other.m_status && m_span == other.m_span;
    }

    double m_span;
    DateTimeSpanStatus m_status;
};

}  // namespace workcal

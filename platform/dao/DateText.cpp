// Dates as the database layer stores them: ISO-8601 text, the same on both engines.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/CivilDay.h"
#include "platform/OleAuto.h"
#include "platform/dao/Engine.h"

namespace dao {

bool DateText(double oleDate, std::string* text) {
    if (!(oleDate > kOleDateLowerBound && oleDate < kOleDateUpperBound)) {
        return false;
    }
    // The time of day of a negative day count is mirrored (-1.25 is 29 December 1899 06:00).
    double dayPart = std::trunc(oleDate);
    auto day = static_cast<std::int64_t>(dayPart);
    auto ms = static_cast<std::int64_t>(std::llround(std::fabs(oleDate - dayPart) * 86400000.0));
    if (ms >= 86400000) {
        ms -= 86400000;
        ++day;
    }
    if (day > civil::kLastDay) {
        return false;
    }
    const civil::YearMonthDay ymd = civil::CivilOf(day);
    char buffer[40];
    int n = std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u %02d:%02d:%02d", ymd.year,
                          ymd.month, ymd.day, static_cast<int>(ms / 3600000),
                          static_cast<int>(ms / 60000 % 60), static_cast<int>(ms / 1000 % 60));
    if (ms % 1000 != 0) {
        std::snprintf(buffer + n, sizeof buffer - static_cast<size_t>(n), ".%03d",
                      static_cast<int>(ms % 1000));
    }
    *text = buffer;
    return true;
}

bool DateFromText(const std::string& text, double* oleDate) {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2u-%2u %2d:%2d:%2d%n", &year, &month, &day, &hour,
                    &minute, &second, &consumed) != 6 ||
        year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > civil::DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59 ||
        hour < 0 || minute < 0 || second < 0) {
        return false;
    }
    // An optional fraction of up to six digits, rounded to milliseconds.
    double fraction = 0;
    size_t pos = static_cast<size_t>(consumed);
    if (pos < text.size() && text[pos] == '.') {
        double scale = 0.1;
        for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            fraction += (text[pos] - '0') * scale;
            scale /= 10;
        }
    }
    if (pos != text.size()) {
        return false;
    }
    const std::int64_t dayNumber = civil::DayNumberOf(year, month, static_cast<int>(day));
    double date = OleDateFromParts(dayNumber, hour, minute, second);
    const double ms = std::round(fraction * 1000.0);
    if (ms >= 1000.0) {
        return false;  // a fraction that rounds to a whole second is not what we write
    }
    if (ms > 0) {
        date += (dayNumber >= 0 ? ms : -ms) / 86400000.0;
    }
    *oleDate = date;
    return true;
}

std::string Placeholder(Dialect dialect, int index) {
    return (dialect == Dialect::Sqlite ? "?" : "$") + std::to_string(index);
}

}  // namespace dao

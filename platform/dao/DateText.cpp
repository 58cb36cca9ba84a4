// Dates as the database layer stores them: ISO-8601 text, the same on both engines.
#include <cmath>
#include <cstdint>

#include "platform/CivilDay.h"
#include "platform/OleAuto.h"
#include "platform/dao/Engine.h"

namespace workcal {

namespace dao {

namespace {

constexpr std::int64_t kMillisecondsPerDay = kSecondsPerDay * std::int64_t{1000};

// Writes `value` as `width` digits at `out`.
char* Digits(char* out, int value, int width) {
    for (int i = width - 1; i >= 0; --i) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return out + width;
}

// Reads exactly `width` digits at text[pos]; false if they are not all digits.
bool ReadDigits(std::string_view text, size_t pos, int width, int* value) {
    if (pos + static_cast<size_t>(width) > text.size()) {
        return false;
    }
    int v = 0;
    for (int i = 0; i < width; ++i) {
        const char c = text[pos + static_cast<size_t>(i)];
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

}  // namespace

bool DateText(double oleDate, std::string* text) {
    if (!(oleDate > kOleDateLowerBound && oleDate < kOleDateUpperBound)) {
        return false;
    }
    // The time of day of a negative day count is mirrored (-1.25 is 29 December 1899 06:00).
    double dayPart = std::trunc(oleDate);
    auto day = static_cast<std::int64_t>(dayPart);
    auto ms = static_cast<std::int64_t>(
        std::llround(std::fabs(oleDate - dayPart) * static_cast<double>(kMillisecondsPerDay)));
    if (ms >= kMillisecondsPerDay) {
        if (day == civil::kLastDay) {
            ms = kMillisecondsPerDay - 1;  // a hair below 1 January 10000 is still 9999
        } else {
            ms -= kMillisecondsPerDay;
            ++day;
        }
    }
    const civil::YearMonthDay ymd = civil::CivilOf(day);
    char buffer[24];
    char* p = Digits(buffer, ymd.year, 4);
    *p++ = '-';
    p = Digits(p, static_cast<int>(ymd.month), 2);
    *p++ = '-';
    p = Digits(p, static_cast<int>(ymd.day), 2);
    *p++ = ' ';
    p = Digits(p, static_cast<int>(ms / 3600000), 2);
    *p++ = ':';
    p = Digits(p, static_cast<int>(ms / 60000 % 60), 2);
    *p++ = ':';
    p = Digits(p, static_cast<int>(ms / 1000 % 60), 2);
    if (ms % 1000 != 0) {
        *p++ = '.';
        p = Digits(p, static_cast<int>(ms % 1000), 3);
    }
    text->assign(buffer, p);
    return true;
}

bool DateFromText(std::string_view text, double* oleDate) {
    // YYYY-MM-DD HH:MM:SS, then an optional fraction of up to six digits.
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (text.size() < 19 || !ReadDigits(text, 0, 4, &year) || text[4] != '-' ||
        !ReadDigits(text, 5, 2, &month) || text[7] != '-' || !ReadDigits(text, 8, 2, &day) ||
        text[10] != ' ' || !ReadDigits(text, 11, 2, &hour) || text[13] != ':' ||
        !ReadDigits(text, 14, 2, &minute) || text[16] != ':' || !ReadDigits(text, 17, 2, &second)) {
        return false;
    }
    if (year < kOleDateFirstYear || month < 1 || month > 12 || day < 1 ||
        day > static_cast<int>(civil::DaysInMonth(year, static_cast<unsigned>(month))) ||
        hour > 23 || minute > 59 || second > 59) {
        return false;
    }
    double fraction = 0;
    size_t pos = 19;
    if (pos < text.size() && text[pos] == '.') {
        double scale = 0.1;
        for (++pos; pos < text.size() && pos <= 26 && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            fraction += (text[pos] - '0') * scale;
            scale /= 10;
        }
    }
    if (pos != text.size()) {
        return false;
    }
    const std::int64_t dayNumber = civil::DayNumberOf(year, static_cast<unsigned>(month), day);
    double date = OleDateFromParts(dayNumber, hour, minute, second);
    const double ms = std::round(fraction * 1000.0);
    if (ms >= 1000.0) {
        return false;  // a fraction that rounds to a whole second is not what we write
    }
    if (ms > 0) {
        date += (dayNumber >= 0 ? ms : -ms) / static_cast<double>(kMillisecondsPerDay);
    }
    *oleDate = date;
    return true;
}
}  // namespace dao

}  // namespace workcal

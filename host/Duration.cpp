/*
 * Turns text such as "2h30m" or "PT90S" into a date span, and a span or a count of seconds back
 * into clock-like text. The parser adds everything up in seconds and divides once at the end. The
 * span formatter rounds to whole seconds and hands over to the one for counts, so both print
 * alike.
 */
#include "host/Duration.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace workcal {

std::optional<COleDateTimeSpan> ParseDuration(const std::string& text) {
    size_t pos = 0;
    bool iso = false;
    if (text.size() > 2 && std::toupper(static_cast<unsigned char>(text[0])) == 'P' &&
        std::toupper(static_cast<unsigned char>(text[1])) == 'T') {
        iso = true;
        pos = 2;
    }
    const char units[] = {'H', 'M', 'S'};
    const double secondsPer[] = {3600.0, 60.0, 1.0};
    size_t nextUnit = 0;
    double seconds = 0.0;
    bool any = false;
    while (pos < text.size()) {
        long long value = 0;
        size_t digits = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
            // Tested before each further digit: a value of at most 100000000000 times ten plus a
            // digit still fits a long long, so the multiplication cannot overflow.
            if (value > 100000000000LL) {
                return std::nullopt;  // beyond any range of dates
            }
            value = value * 10 + (text[pos++] - '0');
            ++digits;
        }
        if (digits == 0 || pos >= text.size()) {
            return std::nullopt;
        }
        const char unit = static_cast<char>(std::toupper(static_cast<unsigned char>(text[pos++])));
        // The search goes forward from the unit after the last one used: in "30m2h" M leaves
        // nextUnit at 2, H then matches nothing and it reaches 3.
        while (nextUnit < 3 && units[nextUnit] != unit) {
            ++nextUnit;
        }
        if (nextUnit == 3) {
            return std::nullopt;  // unknown, repeated or out of order
        }
        seconds += static_cast<double>(value) * secondsPer[nextUnit++];
        any = true;
    }
    // Empty text skips the loop and is refused here.
    if (!any || (!iso && text.find_first_of("Pp") != std::string::npos)) {
        return std::nullopt;
    }
    return COleDateTimeSpan(seconds / 86400.0);
}

std::string HoursAndMinutes(const COleDateTimeSpan& span) {
    // The span counts in fractions of a day, so its seconds can fall just beside a whole number;
    // cutting them off could lose a second.
    return HoursAndMinutes(std::llround(span.GetTotalSeconds()));
}

std::string HoursAndMinutes(long long total) {
    char text[48];
    // Hours are not carried into days: 93600 seconds give "26:00".
    if (total % 60 != 0) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                      total % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", total / 3600, total / 60 % 60);
    }
    return text;
}

}  // namespace workcal

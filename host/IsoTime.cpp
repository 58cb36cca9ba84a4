/*
 * Turns ISO 8601 text into COleDateTime values and back. Both parsers match the whole text against
 * a pattern and then hand the numbers to MakeMoment, which decides whether they form a real date,
 * so malformed text and impossible dates alike come back as nullopt. The formatters read the
 * fields without checking the status, so callers have to pass valid moments.
 */
#include "host/IsoTime.h"

#include <cstdio>
#include <regex>

namespace {

std::optional<COleDateTime> MakeMoment(int year, int month, int day, int hour, int minute,
                                       int second) {
    if (year < 100 || year > 9999) {
        return std::nullopt;
    }
    bool endOfDay = false;
    // Only 24:00:00 is taken as the end of a day: 2026-03-31T24:00 is built as 00:00 and moved on
    // a day to 2026-04-01T00:00. A time like 24:30 keeps hour 24 and is refused by SetDateTime.
    if (hour == 24 && minute == 0 && second == 0) {
        hour = 0;
        endOfDay = true;
    }
    COleDateTime moment;
    // SetDateTime rolls some impossible days over; a person's typo must not move the date.
    if (moment.SetDateTime(year, month, day, hour, minute, second) != 0 ||
        moment.GetStatus() != COleDateTime::valid || moment.GetDay() != day ||
        moment.GetMonth() != month) {
        return std::nullopt;
    }
    if (endOfDay) {
        moment = moment + COleDateTimeSpan(1, 0, 0, 0);
    }
    return moment;
}

}  // namespace

std::optional<COleDateTime> ParseIsoMoment(const std::string& text) {
    static const std::regex form(
        R"((\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2}))?)?)");
    std::smatch m;
    if (!std::regex_match(text, m, form)) {
        return std::nullopt;
    }
    // Groups left out of the text count as 0, so a date alone means its midnight. The pattern
    // allows four digits at most, so stoi cannot overflow.
    auto number = [&](int i) { return m[i].matched ? std::stoi(m[i].str()) : 0; };
    return MakeMoment(number(1), number(2), number(3), number(4), number(5), number(6));
}

std::optional<COleDateTime> ParseIsoMonth(const std::string& text) {
    static const std::regex form(R"((\d{4})-(\d{2}))");
    std::smatch m;
    if (!std::regex_match(text, m, form)) {
        return std::nullopt;
    }
    return MakeMoment(std::stoi(m[1].str()), std::stoi(m[2].str()), 1, 0, 0, 0);
}

std::string IsoMoment(const COleDateTime& moment) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", moment.GetYear(),
                  moment.GetMonth(), moment.GetDay(), moment.GetHour(), moment.GetMinute(),
                  moment.GetSecond());
    return text;
}

std::string IsoDate(const COleDateTime& moment) { return IsoMoment(moment).substr(0, 10); }

// Midnight is ambiguous: as the end of a shift it reads 24:00, as a start 00:00. Seconds are
// dropped, not rounded.
std::string ClockTime(const COleDateTime& time, bool endOfDay) {
    if (endOfDay && time.GetHour() == 0 && time.GetMinute() == 0) {
        return "24:00";
    }
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", time.GetHour(), time.GetMinute());
    return text;
}

/*
 * Reads and writes local times as ISO text. The parsers walk the text with one shared position,
 * which Digits and Expect move forward, and pass the numbers to MakeMoment, which alone decides
 * whether they form a real date. The writers format the fields of a date value, and IsoDate cuts
 * its text from IsoMoment's.
 */
#include "platform/IsoTime.h"

#include <cstdio>

namespace workcal {

namespace {

std::optional<COleDateTime> MakeMoment(int year, int month, int day, int hour, int minute,
                                       int second) {
    if (year < kOleDateFirstYear || year > kOleDateLastYear) {
        return std::nullopt;
    }
    bool endOfDay = false;
    // 24:00 is built as 00:00 of the same day and moved on one day below, so the day as written is
    // still checked: 2026-03-02T24:00 ends up as 2026-03-03 00:00. Any other time in hour 24 keeps
    // its 24 and goes to SetDateTime as it is.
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
        // The time is midnight here, so m_dt is a whole number and adding 1.0 gives the next
        // midnight, before 1899 too.
        if (moment.m_dt + 1.0 >= kOleDateUpperBound) {
            return std::nullopt;  // the end of 31 December 9999 is in no year a date can have
        }
        moment = moment + COleDateTimeSpan(1, 0, 0, 0);
    }
    return moment;
}

// Reads `width` digits at text[pos], moving pos past them.
bool Digits(const std::string& text, size_t& pos, int width, int* value) {
    int v = 0;
    for (int i = 0; i < width; ++i, ++pos) {
        // On failure pos may already have moved and *value is not set, so callers give up at once.
        if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') {
            return false;
        }
        v = v * 10 + (text[pos] - '0');
    }
    *value = v;
    return true;
}

// Moves pos only on a match, so alternatives can be tried one after the other at the same place,
// as with the T and the blank.
bool Expect(const std::string& text, size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

std::optional<COleDateTime> ParseIsoMoment(const std::string& text) {
    // YYYY-MM-DD, then optionally T (or a blank) and HH:MM, then optionally :SS.
    size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, pos, 4, &year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, &month) ||
        !Expect(text, pos, '-') || !Digits(text, pos, 2, &day)) {
        return std::nullopt;
    }
    // Whatever follows the date must be a time with at least hours and minutes: "2026-03-02T08"
    // fails for want of the colon.
    if (pos < text.size()) {
        if (!(Expect(text, pos, 'T') || Expect(text, pos, ' ')) || !Digits(text, pos, 2, &hour) ||
            !Expect(text, pos, ':') || !Digits(text, pos, 2, &minute)) {
            return std::nullopt;
        }
        if (pos < text.size() && (!Expect(text, pos, ':') || !Digits(text, pos, 2, &second))) {
            return std::nullopt;
        }
    }
    // Catches text left over after the seconds, such as a zone or a fraction.
    if (pos != text.size()) {
        return std::nullopt;
    }
    return MakeMoment(year, month, day, hour, minute, second);
}

std::optional<COleDateTime> ParseIsoMonth(const std::string& text) {
    size_t pos = 0;
    int year = 0, month = 0;
    if (!Digits(text, pos, 4, &year) || !Expect(text, pos, '-') || !Digits(text, pos, 2, &month) ||
        pos != text.size()) {
        return std::nullopt;
    }
    // Every month has a first day, so only a bad month or a year out of range fails here.
    return MakeMoment(year, month, 1, 0, 0, 0);
}

std::string IsoMoment(const COleDateTime& moment) {
    char text[32];
    // Padding writes year 100 as 0100, so the date fills exactly the ten characters IsoDate keeps.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", moment.GetYear(),
                  moment.GetMonth(), moment.GetDay(), moment.GetHour(), moment.GetMinute(),
                  moment.GetSecond());
    return text;
}

std::string IsoDate(const COleDateTime& moment) {
    return IsoMoment(moment).substr(0, 10);
}

std::string ClockTime(const COleDateTime& time, bool endOfDay) {
    const int second = time.GetSecond();
    // Midnight alone cannot tell whether it starts or ends a day, so the caller says which through
    // endOfDay.
    if (endOfDay && time.GetHour() == 0 && time.GetMinute() == 0 && second == 0) {
        return "24:00";
    }
    char text[16];
    if (second != 0) {
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.GetHour(), time.GetMinute(),
                      second);
    } else {
        std::snprintf(text, sizeof text, "%02d:%02d", time.GetHour(), time.GetMinute());
    }
    return text;
}

}  // namespace workcal

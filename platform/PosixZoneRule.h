// The rule of a zone's clocks as a POSIX TZ string states it, "CET-1CEST,M3.5.0,M10.5.0/3": the
// form in which a compiled zone file states how its clocks go on after the last change it
// stores (the file's footer). The zone database uses it to answer for those later years.
//
// Grammar (POSIX, with the extensions that compiled zone files use: hours of a rule's time from
// -167 to 167, names in angle brackets):
//   rule   := std offset [dst [offset] "," date ["/" time] "," date ["/" time]]
//   name   := three or more letters, or "<" three or more of [A-Za-z0-9+-] ">"
//   offset := ["+" | "-"] hh [":" mm [":" ss]]    hours WEST of Greenwich (CET-1 is UTC+1)
//   date   := "J" n (1..365, 29 February never counted) | n (0..365, counted)
//           | "M" m "." w "." d (weekday d, 0 = Sunday, of week w, 5 = the last, of month m)
//   time   := ["+" | "-"] hh [":" mm [":" ss]]    local time of that date, 02:00 by default
// The dst offset defaults to one hour ahead of std. Daylight saving time starts at the first date
// (a local time of standard time) and ends at the second (a local time of daylight saving time);
// where the start comes after the end in a year (the southern hemisphere, or Dublin, whose
// "daylight saving" is its winter), it runs across the new year. A rule that names daylight
// saving time without dates is refused: its dates would be a guess.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/OffsetChange.h"

namespace workcal {

namespace zone {

class PosixZoneRule {
public:
    // The rule `text` states; nothing, with the reason in `reason`, when it is not one.
    static std::optional<PosixZoneRule> Parse(std::string_view text, std::string* reason = nullptr);

    bool HasDaylightSaving() const { return m_hasDaylightSaving; }
    // Seconds east of UTC.
    std::int32_t StandardOffset() const { return m_standardOffset; }
    std::int32_t DaylightOffset() const { return m_daylightOffset; }

    // The offset in force at `instant`.
    std::int32_t OffsetAt(std::int64_t instant) const;
    // The changes of offset at instants strictly between `from` and `to`, ascending, appended to
    // `out`; the offset in force at `from` is returned. Two switches at one instant (a rule that
    // keeps daylight saving time all year ends it at the very instant it starts it again) are
    // no change.
    // REQUIRES: from <= to, both within the years 1 to 32000.
    std::int32_t ChangesBetween(std::int64_t from, std::int64_t to,
                                std::vector<OffsetChange>& out) const;

private:
    struct SwitchDate {
        enum class Kind { julianNoLeap, dayOfYear, monthWeekDay };
        Kind kind = Kind::monthWeekDay;
        int day = 0;                   // Jn: 1..365; n: 0..365
        int month = 0;                 // Mm.w.d
        int week = 0;                  // 1..5
        int weekday = 0;               // 0 = Sunday
        std::int32_t time = 2 * 3600;  // seconds after that date's 00:00, -167 h .. 167 h

        // The wall-clock time of this date in `year`, seconds since 1970-01-01 00:00.
        std::int64_t LocalSecondsIn(int year) const;
    };
    struct Switch {
        std::int64_t instant;
        int order;  // year * 2 + (0 for the first switch of the year, 1 for the second)
        std::int32_t offsetAfter;
    };

    // The switches of the years first..last, in order of instants.
    void switchesOf(int first, int last, std::vector<Switch>& out) const;
    static int yearOf(std::int64_t instant);

    friend class PosixRuleParser;

    bool m_hasDaylightSaving = false;
    std::int32_t m_standardOffset = 0;
    std::int32_t m_daylightOffset = 0;
    SwitchDate m_start;  // daylight saving time starts, in standard time
    SwitchDate m_end;    // and ends, in daylight saving time
};

}  // namespace zone

}  // namespace workcal

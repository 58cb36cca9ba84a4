/*
 * Turns the text of a zone rule into offsets from UTC and into the instants at which those offsets
 * change. Parsing is one pass over the text: small readers share one position, and the first that
 * fails ends the pass and supplies the reason. A parsed rule holds only its two offsets and two
 * yearly dates. Queries expand those dates into switches for a few years around the asked range,
 * sort them by instant and walk them in order. Nothing is kept between queries, so each one pays
 * for its own list of switches.
 */
#include "platform/PosixZoneRule.h"

#include <algorithm>
#include <cctype>

#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"

namespace workcal {

namespace zone {

namespace {

constexpr std::int32_t kHour = 3600;
constexpr int kMaxRuleHours = 167;  // a week less an hour, as compiled zone files allow

}  // namespace

// Reads a rule text left to right; the first fault stops it with a reason.
class PosixRuleParser {
public:
    // Keeps a view, not a copy, so the text must outlive the parser. The position is never reset,
    // so one parser reads one text.
    explicit PosixRuleParser(std::string_view text) : m_text(text) {}

    std::optional<PosixZoneRule> Parse(std::string* reason) {
        PosixZoneRule rule;
        // The steps are chained by && so that nothing runs after a failure: m_pos then stays near
        // the fault and m_fault keeps its words.
        bool ok = name("the standard time's name") &&
                  offset("the standard time's offset", &rule.m_standardOffset);
        rule.m_daylightOffset = rule.m_standardOffset;
        if (ok && !atEnd()) {
            rule.m_hasDaylightSaving = true;
            // The default of one hour ahead, which an offset in the text replaces. For "CET-1CEST"
            // the standard offset is 3600 and this gives 7200.
            rule.m_daylightOffset = rule.m_standardOffset + kHour;
            ok = name("the daylight saving time's name");
            // A ',' straight after the name means that no offset was written, so the default
            // stands.
            if (ok && !atEnd() && peek() != ',') {
                ok = offset("the daylight saving time's offset", &rule.m_daylightOffset);
            }
            if (ok && atEnd()) {
                return fail(reason, "it names daylight saving time but not when it starts");
            }
            ok = ok && expect(',', "a ',' before the start of daylight saving time") &&
                 date(&rule.m_start) &&
                 expect(',', "a ',' before the end of daylight saving time") && date(&rule.m_end);
        }
        if (ok && !atEnd()) {
            return fail(reason, "unexpected text after the rule");
        }
        if (!ok) {
            return fail(reason, m_fault);
        }
        return rule;
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    std::optional<PosixZoneRule> fail(std::string* reason, const std::string& what) const {
        // m_pos counts from 0, the message from 1.
        if (reason != nullptr) {
            *reason = "not a time zone rule (" + what + " at character " +
                      std::to_string(m_pos + 1) + " of \"" + std::string(m_text) + "\")";
        }
        return std::nullopt;
    }
    bool fault(const char* what) {
        m_fault = std::string("expected ") + what;
        return false;
    }

    bool expect(char c, const char* what) {
        if (peek() != c) {
            return fault(what);
        }
        ++m_pos;
        return true;
    }

    bool name(const char* what) {
        std::size_t length = 0;
        // The bracketed form admits digits and signs, which would otherwise be read as the offset:
        // "<+03>-3" has a name of three characters and an offset of 10800. The name is only
        // checked, not stored.
        if (peek() == '<') {
            ++m_pos;
            while (!atEnd() && (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '+' ||
                                peek() == '-')) {
                ++m_pos;
                ++length;
            }
            if (length < 3 || !expect('>', what)) {
                return fault(what);
            }
            return true;
        }
        // The cast matters because isalpha is undefined for negative char values, which bytes
        // above 0x7F can be.
        while (!atEnd() && std::isalpha(static_cast<unsigned char>(peek()))) {
            ++m_pos;
            ++length;
        }
        return length >= 3 || fault(what);
    }

    // [+|-]hh[:mm[:ss]] as seconds; hours up to `maxHours`.
    bool signedTime(const char* what, int maxHours, std::int32_t* seconds) {
        // The sign covers the whole time, not just the hours: "-1:30" is -(3600 + 1800) = -5400.
        // Minutes and seconds left out count as zero, but a ':' must be followed by digits.
        int sign = 1;
        if (peek() == '+' || peek() == '-') {
            sign = peek() == '-' ? -1 : 1;
            ++m_pos;
        }
        int hours = 0;
        if (!digits(3, maxHours, &hours)) {
            return fault(what);
        }
        int minutes = 0;
        int secs = 0;
        if (peek() == ':') {
            ++m_pos;
            if (!digits(2, 59, &minutes)) {
                return fault(what);
            }
            if (peek() == ':') {
                ++m_pos;
                if (!digits(2, 59, &secs)) {
                    return fault(what);
                }
            }
        }
        *seconds = sign * (hours * kHour + minutes * 60 + secs);
        return true;
    }

    // POSIX offsets count hours west of Greenwich; ours count seconds east.
    bool offset(const char* what, std::int32_t* eastOfUtc) {
        // The sign is turned here and nowhere else: "-1" reads as -3600 west and is stored as 3600
        // east.
        std::int32_t west = 0;
        if (!signedTime(what, 24, &west)) {
            return false;
        }
        *eastOfUtc = -west;
        return true;
    }

    bool date(PosixZoneRule::SwitchDate* date) {
        using Kind = PosixZoneRule::SwitchDate::Kind;
        const char* what = "a date (Jn, n or Mm.w.d)";
        // The first character chooses the form; anything but 'J' or 'M' must be a plain day
        // number. Since digits() accepts 0, the forms that count from 1 test for it themselves.
        if (peek() == 'J') {
            ++m_pos;
            date->kind = Kind::julianNoLeap;
            if (!digits(3, 365, &date->day) || date->day < 1) {
                return fault(what);
            }
        } else if (peek() == 'M') {
            ++m_pos;
            date->kind = Kind::monthWeekDay;
            if (!digits(2, 12, &date->month) || date->month < 1 || !expect('.', what) ||
                !digits(1, 5, &date->week) || date->week < 1 || !expect('.', what) ||
                !digits(1, 6, &date->weekday)) {
                return fault(what);
            }
        } else {
            date->kind = Kind::dayOfYear;
            if (!digits(3, 365, &date->day)) {
                return fault(what);
            }
        }
        // Without a '/' the date keeps its preset 02:00. The time may be negative or pass 24
        // hours, so "/-1" means 23:00 on the evening before.
        if (peek() == '/') {
            ++m_pos;
            return signedTime("a time of day", kMaxRuleHours, &date->time);
        }
        return true;
    }

    // One to `width` decimal digits, at most `max`.
    bool digits(int width, int max, int* value) {
        int v = 0;
        int n = 0;
        // The width limit also keeps v from overflowing, as callers ask for three digits at most.
        // At the end of the text peek() gives '\0', which is no digit, and `value` is left alone
        // on failure.
        while (n < width && std::isdigit(static_cast<unsigned char>(peek()))) {
            v = v * 10 + (peek() - '0');
            ++m_pos;
            ++n;
        }
        if (n == 0 || v > max) {
            return false;
        }
        *value = v;
        return true;
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
    std::string m_fault;
};

std::optional<PosixZoneRule> PosixZoneRule::Parse(std::string_view text, std::string* reason) {
    return PosixRuleParser(text).Parse(reason);
}

std::int64_t PosixZoneRule::SwitchDate::LocalSecondsIn(int year) const {
    const std::int64_t firstOfYear = civil::DayNumberOf(year, 1, 1);
    std::int64_t day = firstOfYear;
    switch (kind) {
        case Kind::julianNoLeap:  // 1..365, 1 March being day 60 in every year
            // The day number skips 29 February, so from day 60 on a leap year needs one more: J60
            // in 2024 is 1 January + 59 + 1 = 1 March, while J59 stays 28 February.
            day = firstOfYear + (this->day - 1) + (civil::IsLeapYear(year) && this->day >= 60);
            break;
        case Kind::dayOfYear:  // 0..365
            // Here 29 February counts: 59 is that day in a leap year and 1 March in others. Day
            // 365 of a common year lands on 1 January of the next.
            day = firstOfYear + this->day;
            break;
        case Kind::monthWeekDay: {
            const auto m = static_cast<unsigned>(month);
            const std::int64_t firstOfMonth = civil::DayNumberOf(year, m, 1);
            const int firstWeekday = static_cast<int>(civil::WeekdayOf(firstOfMonth));
            // Finds the first such weekday of the month, then adds whole weeks. M10.5.0 in 2024: 1
            // October is a Tuesday (2), so (0 - 2 + 7) % 7 = 5 gives 6 October, and four weeks
            // more give 3 November; the loop below takes that back to 27 October.
            day = firstOfMonth + (weekday - firstWeekday + 7) % 7 + 7 * (week - 1);
            const std::int64_t lastOfMonth = firstOfMonth + civil::DaysInMonth(year, m) - 1;
            while (day > lastOfMonth) {  // week 5: the last such weekday of the month
                day -= 7;
            }
            break;
        }
    }
    return EpochSecondsOf(day, time);
}

// The year is that of the UTC date, which near New Year can differ from the local one; the spare
// years in ChangesBetween cover this.
int PosixZoneRule::yearOf(std::int64_t instant) {
    return civil::CivilOf(DayNumberOfEpochSeconds(instant)).year;
}

void PosixZoneRule::switchesOf(int first, int last, std::vector<Switch>& out) const {
    for (int year = first; year <= last; ++year) {
        // Each date is in the local time in force just before its switch, hence the different
        // offsets. For "CET-1CEST,M3.5.0,M10.5.0/3" in 2024, 02:00 - 1 h and 03:00 - 2 h both give
        // 01:00 UTC.
        const std::int64_t start = m_start.LocalSecondsIn(year) - m_standardOffset;
        const std::int64_t end = m_end.LocalSecondsIn(year) - m_daylightOffset;
        // In the year's order; a switch of one year may still come after one of the next.
        const bool startFirst = start <= end;
        out.push_back(
            {startFirst ? start : end, year * 2, startFirst ? m_daylightOffset : m_standardOffset});
        out.push_back({startFirst ? end : start, year * 2 + 1,
                       startFirst ? m_standardOffset : m_daylightOffset});
    }
    // Where instants tie, `order` puts the later year's switch last, and the last one counts. With
    // "EST5EDT,0/0,J365/25" daylight time ends at 05:00 UTC on 1 January, just as the next year's
    // starts, so the start wins.
    std::stable_sort(out.begin(), out.end(), [](const Switch& a, const Switch& b) {
        return a.instant != b.instant ? a.instant < b.instant : a.order < b.order;
    });
}

std::int32_t PosixZoneRule::OffsetAt(std::int64_t instant) const {
    // An empty range has no instants strictly inside it, so `none` stays empty and only the
    // returned offset matters.
    std::vector<OffsetChange> none;
    return ChangesBetween(instant, instant, none);
}

std::int32_t PosixZoneRule::ChangesBetween(std::int64_t from, std::int64_t to,
                                           std::vector<OffsetChange>& out) const {
    if (!m_hasDaylightSaving) {
        return m_standardOffset;
    }
    // A switch lies within a week and a day of its year (rule times reach 167 h, offsets a day),
    // so two years before `from` hold switches before it, and the year after `to` any switch
    // of to's year that falls into the next.
    std::vector<Switch> switches;
    switchesOf(yearOf(from) - 2, yearOf(to) + 1, switches);
    std::int32_t atFrom = m_standardOffset;
    std::size_t i = 0;
    // A switch exactly at `from` is already in force there, so it goes into the returned offset
    // and is not reported as a change.
    for (; i < switches.size() && switches[i].instant <= from; ++i) {
        atFrom = switches[i].offsetAfter;
    }
    std::int32_t current = atFrom;
    for (; i < switches.size() && switches[i].instant < to; ++i) {
        // Of the switches at one instant, the last says what holds after it.
        if (i + 1 < switches.size() && switches[i + 1].instant == switches[i].instant) {
            continue;
        }
        // Switches that leave the offset as it was are dropped, so each entry appended differs
        // from the offset before it.
        if (switches[i].offsetAfter != current) {
            out.push_back({switches[i].instant, switches[i].offsetAfter});
            current = switches[i].offsetAfter;
        }
    }
    return atFrom;
}

}  // namespace zone

}  // namespace workcal

/*
 * Turns the text of moment options into values a calendar can be asked about, and instants back
 * into ISO text. ParseGivenMoment splits off a trailing offset and keeps it apart from the
 * wall-clock part, because the calendar is not known yet; CalendarClock joins the two later. A
 * caller chooses by Zoned(): WallClock for a floating calendar, Instant for a zoned one. On the
 * way out, Local shifts an instant onto the clock to be shown and Iso appends the offset. Refused
 * options end in UsageError, and the code after those calls relies on it not returning.
 */
#include "host/CalendarClock.h"

#include <cstdio>
#include <cstdlib>

#include "host/Editing.h"
#include "host/Session.h"
#include "host/TextOutput.h"
#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"

namespace workcal {

namespace {

// In seconds, and inclusive: +18:00 gives 64800 and passes, +18:00:01 does not.
constexpr std::int32_t kLongestOffset = 18 * 3600;

// The length check comes first so that the loop never reads past the end of the text.
bool IsDigits(const std::string& text, size_t from, size_t count) {
    if (from + count > text.size()) {
        return false;
    }
    for (size_t i = from; i < from + count; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return true;
}

// Checks nothing itself: both characters must exist and be digits, which TrailingOffset makes sure
// of with IsDigits before each call.
int Number(const std::string& text, size_t from) {
    return (text[from] - '0') * 10 + (text[from + 1] - '0');
}

// The offset that `text` ends with, and where it begins: "Z", or a sign and HH, HHMM, HH:MM,
// HHMMSS or HH:MM:SS. Nothing when it ends with none.
std::optional<std::pair<size_t, std::int32_t>> TrailingOffset(const std::string& text) {
    if (!text.empty() && text.back() == 'Z') {
        return std::pair{text.size() - 1, 0};
    }
    // In 2026-03-02T08:00+01:00 the last sign is at 16 and the T at 10, so an offset may follow.
    // In 2026-03-02T08:00 the last sign is the date's hyphen at 7, before the T, so there is none.
    const size_t sign = text.find_last_of("+-");
    // A date's own hyphens are followed by digits and another hyphen or the end: only a sign
    // after a time of day (after its "T" or blank) starts an offset.
    const size_t time = text.find_first_of("T ");
    if (sign == std::string::npos || time == std::string::npos || sign < time) {
        return std::nullopt;
    }
    const std::string rest = text.substr(sign + 1);
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    // The length alone selects the form, and the digit and colon checks then confirm it. A tail of
    // another shape counts as no offset, so ParseGivenMoment leaves it in the text it hands to
    // ParseMomentArgument.
    if (rest.size() == 2 && IsDigits(rest, 0, 2)) {
        hours = Number(rest, 0);
    } else if (rest.size() == 4 && IsDigits(rest, 0, 4)) {
        hours = Number(rest, 0);
        minutes = Number(rest, 2);
    } else if (rest.size() == 5 && IsDigits(rest, 0, 2) && rest[2] == ':' && IsDigits(rest, 3, 2)) {
        hours = Number(rest, 0);
        minutes = Number(rest, 3);
    } else if (rest.size() == 6 && IsDigits(rest, 0, 6)) {
        hours = Number(rest, 0);
        minutes = Number(rest, 2);
        seconds = Number(rest, 4);
    } else if (rest.size() == 8 && IsDigits(rest, 0, 2) && rest[2] == ':' && IsDigits(rest, 3, 2) &&
               rest[5] == ':' && IsDigits(rest, 6, 2)) {
        hours = Number(rest, 0);
        minutes = Number(rest, 3);
        seconds = Number(rest, 6);
    } else {
        return std::nullopt;
    }
    const std::int32_t value = hours * 3600 + minutes * 60 + seconds;
    // Two digits can hold up to 99, so minutes and seconds need their own limit; the hours are
    // bounded through the total.
    if (minutes > 59 || seconds > 59 || value > kLongestOffset) {
        return std::nullopt;
    }
    // The sign applies to the whole sum, not to the hours alone: -03:30 is -(10800 + 1800) =
    // -12600.
    return std::pair{sign, text[sign] == '-' ? -value : value};
}

std::string NotAMoment(const std::string& option, const std::string& text) {
    return option + " \"" + Echoed(text) +
           "\" is not a date like 2026-03-02 or 2026-03-02T08:00 in " + DateRangeText() +
           " (a time may carry its UTC offset: 2026-03-02T08:00+01:00, or Z)";
}

}  // namespace

// Leaves `option` empty, since only the caller knows which option the text came from. The offset
// is stored but not applied: `local` stays the reading of the wall clock as written.
std::optional<GivenMoment> ParseGivenMoment(const std::string& text) {
    GivenMoment given;
    given.text = text;
    std::string wallClock = text;
    if (const auto offset = TrailingOffset(text)) {
        wallClock = text.substr(0, offset->first);
        given.offset = offset->second;
        if (wallClock.find_first_of("T ") == std::string::npos) {
            return std::nullopt;  // an offset belongs to a time of day
        }
    }
    const std::optional<COleDateTime> moment = ParseMomentArgument(wallClock);
    if (!moment) {
        return std::nullopt;
    }
    given.wallClock = *moment;
    const std::optional<std::int64_t> seconds = EpochSecondsOfOleDate(*moment);
    if (!seconds) {
        return std::nullopt;
    }
    given.local = *seconds;
    // The end of the range is read as its last second on the wall clock; as seconds it is the
    // second after it.
    if (*seconds == kLastEpochSecond && wallClock.find("24:00") != std::string::npos) {
        given.local = kLastEpochSecond + 1;
    }
    return given;
}

GivenMoment GivenMomentOption(const Options& options, const std::string& name) {
    const std::string text = options.Required(name);
    std::optional<GivenMoment> given = ParseGivenMoment(text);
    if (!given) {
        UsageError(NotAMoment("--" + name, text));
    }
    // The messages of CheckPeriod, WallClock and Instant begin with this name or quote it.
    given->option = "--" + name;
    return *given;
}

// Equal moments pass, so an empty period is allowed. When either side carries an offset the two
// readings may be on different clocks, and the order can only be judged by the overload that takes
// instants.
void CheckPeriod(const GivenMoment& from, const GivenMoment& to) {
    // Without offsets both are read on one clock, whose order they keep.
    if (!from.offset && !to.offset && to.local < from.local) {
        UsageError(to.option + " " + to.text + " is before " + from.option + " " + from.text);
    }
}

// `a` is the instant of `from` and `b` that of `to`; the given moments serve only for the message.
void CheckPeriod(const GivenMoment& from, std::chrono::sys_seconds a, const GivenMoment& to,
                 std::chrono::sys_seconds b) {
    if (b < a) {
        UsageError(to.option + " " + to.text + " is before " + from.option + " " + from.text);
    }
}

// Refusing --utc without a zone here means that m_utc implies a zone in the methods below.
CalendarClock::CalendarClock(CCalendar& set, int id, bool utc)
    : m_set(set), m_id(id), m_zone(set.GetCalendarTimeZone(id)), m_utc(utc) {
    if (utc && !m_zone) {
        UsageError("--utc needs a calendar with a time zone: " + CalendarText(set, id) +
                   " has none, so its times are wall-clock times, not instants (workcal zone "
                   "gives it one)");
    }
}

COleDateTime CalendarClock::WallClock(const GivenMoment& moment) const {
    if (moment.offset) {
        UsageError(moment.option + " " + Echoed(moment.text) + " gives a UTC offset, but " +
                   CalendarText(m_set, m_id) +
                   " has no time zone: its times are wall-clock times; leave the offset out "
                   "(or give the calendar a zone with workcal zone)");
    }
    return moment.wallClock;
}

std::chrono::sys_seconds CalendarClock::Instant(const GivenMoment& moment) const {
    if (moment.offset) {
        // An offset east of UTC is ahead of it, so it is subtracted: 01:30+01:00 is 5400 - 3600
        // seconds into the day, 00:30Z. The calendar's zone plays no part in this case.
        return AsSysSeconds(moment.local - *moment.offset);
    }
    // This value is one past the range, so the zone is asked about the last second inside it and
    // the missing second is added afterwards.
    if (moment.local == kLastEpochSecond + 1) {
        // 24:00 of the range's last date: the second after its last.
        return *m_set.InstantOf(m_id, AsLocalSeconds(kLastEpochSecond)) + std::chrono::seconds(1);
    }
    std::string reason;
    const std::optional<std::chrono::sys_seconds> instant =
        m_set.InstantOf(m_id, AsLocalSeconds(moment.local), &reason);
    if (!instant) {
        UsageError(moment.option + " " + Echoed(moment.text) + ": " + reason +
                   " (give the moment with its offset, or another time)");
    }
    return *instant;
}

// Without --utc this dereferences m_zone, so the calendar must be zoned. With an offset of 7200,
// 04:00:00Z becomes 06:00:00.
std::int64_t CalendarClock::Local(std::chrono::sys_seconds instant) const {
    const std::int64_t t = instant.time_since_epoch().count();
    return m_utc ? t : t + m_zone->OffsetAt(t);
}

std::string CalendarClock::OffsetText(std::chrono::sys_seconds instant) const {
    // The qualified name is needed because the member of the same name hides the free function.
    // Passing m_utc as `zulu` keeps a zone that happens to be at offset 0 written as "+00:00", not
    // "Z".
    return ::workcal::OffsetText(m_utc ? 0 : m_zone->OffsetAt(instant.time_since_epoch().count()),
                                 m_utc);
}

std::string CalendarClock::Iso(std::chrono::sys_seconds instant) const {
    return IsoLocal(Local(instant)) + OffsetText(instant);
}

std::string OffsetText(std::int32_t seconds, bool zulu) {
    if (zulu && seconds == 0) {
        return "Z";
    }
    // The digits come from the absolute value and the sign from the original, since division of a
    // negative number would give negative parts. For -12600: 12600 / 3600 = 3 and 12600 / 60 % 60
    // = 30, so "-03:30".
    const std::int32_t value = std::abs(seconds);
    char text[16];
    // Seconds are written only when there are some: 3208 gives "+00:53:28", 7200 just "+02:00".
    if (value % 60 != 0) {
        std::snprintf(text, sizeof text, "%c%02d:%02d:%02d", seconds < 0 ? '-' : '+', value / 3600,
                      value / 60 % 60, value % 60);
    } else {
        std::snprintf(text, sizeof text, "%c%02d:%02d", seconds < 0 ? '-' : '+', value / 3600,
                      value / 60 % 60);
    }
    return text;
}

// Adds no offset, so the result alone does not tell which clock it was read on; Iso appends that.
std::string IsoLocal(std::int64_t local) {
    const civil::YearMonthDay date = civil::CivilOf(DayNumberOfEpochSeconds(local));
    const int second = SecondOfDayOfEpochSeconds(local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", date.year, date.month,
                  date.day, second / 3600, second / 60 % 60, second % 60);
    return text;
}

}  // namespace workcal

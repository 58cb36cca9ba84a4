/*
 * Converts between date values and whole seconds by way of a day number and a second of the day,
 * with no result or an invalid date for what cannot be converted.
 */
#include "platform/EpochSeconds.h"

#include "platform/OleAuto.h"

namespace workcal {

std::optional<std::int64_t> EpochSecondsOfOleDate(const COleDateTime& moment) {
    std::int64_t dayNumber = 0;
    int secondOfDay = 0;
    if (moment.GetStatus() != COleDateTime::valid ||
        !SplitOleDate(moment.m_dt, &dayNumber, &secondOfDay)) {
        return std::nullopt;
    }
    return EpochSecondsOf(dayNumber, secondOfDay);
}

COleDateTime OleDateOfEpochSeconds(std::int64_t seconds) {
    if (seconds < kFirstEpochSecond || seconds > kLastEpochSecond) {
        COleDateTime outside(0.0);
        outside.SetStatus(COleDateTime::invalid);
        return outside;
    }
    const std::int64_t dayNumber = DayNumberOfEpochSeconds(seconds);
    const int second = SecondOfDayOfEpochSeconds(seconds);
    // Second 45296 gives 45296 / 3600 = 12, 754 % 60 = 34 and 45296 % 60 = 56: 12:34:56.
    return COleDateTime(OleDateFromParts(dayNumber, second / 3600, second / 60 % 60, second % 60));
}

}  // namespace workcal

// The clock that the holiday import reads timed events on (interchange/HolidayImport.h).
#include <ctime>

#include "interchange/HolidayImport.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"

namespace workcal {

long long WallClockOf(const ImportClock& clock, long long instant) {
    if (clock.zone) {
        return clock.zone->ToLocal(instant);
    }
    // A floating calendar's times are local times of wherever it is used: the system's zone.
    const auto t = static_cast<std::time_t>(instant);
    std::tm fields{};
    if (localtime_r(&t, &fields) == nullptr) {
        return instant;
    }
    return EpochSecondsOf(
        civil::DayNumberOf(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday),
        fields.tm_hour * 3600LL + fields.tm_min * 60LL + fields.tm_sec);
}

}  // namespace workcal

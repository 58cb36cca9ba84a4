// Lengths of working time as people and scripts write them.
#pragma once

#include <optional>
#include <string>

#include "platform/OleDateTime.h"

namespace workcal {

// "16h", "90m", "45s", "2h30m", "1h15m30s" (each unit at most once, in this order), or ISO 8601
// "PT16H", "PT2H30M", "PT90S" (upper or lower case). Nothing for anything else, or for no time
// written at all.
std::optional<COleDateTimeSpan> ParseDuration(const std::string& text);

// "16:00", "2:30", "0:00:45" when seconds are left: hours and minutes of a span.
std::string HoursAndMinutes(const COleDateTimeSpan& span);
// The same of a count of seconds (elapsed time, >= 0).
std::string HoursAndMinutes(long long seconds);

}  // namespace workcal

// Moments as people and scripts write them: ISO 8601 local times without a zone, to the second.
// Grammar (nothing else is accepted: no blanks around, no zone, no fraction of a second):
//   moment := date [("T" | " ") HH ":" MM [":" SS]]
//   date   := YYYY "-" MM "-" DD         a real day of years 100 to 9999
//   month  := YYYY "-" MM
// Hours run 00..23, minutes and seconds 00..59; 24:00 (or 24:00:00) is the end of the day, which
// the last day of the range does not have.
#pragma once

#include <optional>
#include <string>

#include "platform/OleDateTime.h"

namespace workcal {

// "2026-03-02", "2026-03-02T08:00", "2026-03-02T08:00:30" (a blank instead of the T too);
// "T24:00" is midnight at the end of the day. Nothing for anything else or an impossible date.
std::optional<COleDateTime> ParseIsoMoment(const std::string& text);

// "2026-03" as the first of the month.
std::optional<COleDateTime> ParseIsoMonth(const std::string& text);

// "2026-03-02T08:00:00", to the second.
std::string IsoMoment(const COleDateTime& moment);
// "2026-03-02".
std::string IsoDate(const COleDateTime& moment);
// "08:00", with the seconds when it has any ("08:00:30"); "24:00" when `endOfDay` and the time
// is midnight.
std::string ClockTime(const COleDateTime& time, bool endOfDay = false);

}  // namespace workcal

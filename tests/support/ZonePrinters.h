// How the zone tests print the zone types in failure messages.
#pragma once

#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>

#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/OffsetChange.h"
#include "platform/ZoneTable.h"
#include "service/InstantSink.h"

namespace workcal {

namespace zone {

inline void PrintTo(const OffsetChange& change, std::ostream* os) {
    *os << "{" << change.instant << ", " << change.offsetAfter << "}";
}

inline void PrintTo(const LocalInstants& at, std::ostream* os) {
    const char* kinds[] = {"once", "repeated", "skipped"};
    *os << "{" << kinds[static_cast<int>(at.kind)] << ", " << at.earliest << ", " << at.latest
        << "}";
}

inline void PrintTo(const DayRun& run, std::ostream* os) {
    *os << "{days " << run.first << ".." << run.last << ", offset " << run.offset << "}";
}

}  // namespace zone

// Instants as UTC times with their count: "2027-03-28T01:00:00Z (1837731600)".
inline std::string UtcText(std::int64_t t) {
    const civil::YearMonthDay d = civil::CivilOf(DayNumberOfEpochSeconds(t));
    const int s = SecondOfDayOfEpochSeconds(t);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ (%lld)", d.year, d.month,
                  d.day, s / 3600, s / 60 % 60, s % 60, static_cast<long long>(t));
    return text;
}

}  // namespace workcal

// Printers of the standard library's time points must live beside them for the tests to find
// them.
namespace std::chrono {
inline void PrintTo(const sys_seconds& t, std::ostream* os) {
    *os << workcal::UtcText(t.time_since_epoch().count());
}
}  // namespace std::chrono

namespace workcal {

inline void PrintTo(const InstantInterval& i, std::ostream* os) {
    *os << "[" << UtcText(i.start.time_since_epoch().count()) << ", "
        << UtcText(i.end.time_since_epoch().count()) << ")";
}

}  // namespace workcal

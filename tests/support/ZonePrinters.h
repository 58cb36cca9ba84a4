// How the zone tests print the zone types in failure messages.
#pragma once

#include <ostream>

#include "platform/OffsetChange.h"
#include "platform/ZoneTable.h"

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

// A change of a zone's UTC offset: from `instant` on (seconds since 1970-01-01T00:00:00Z), the
// zone's clocks stand `offsetAfter` seconds ahead of UTC (negative west of Greenwich).
#pragma once

#include <cstdint>

namespace workcal {

namespace zone {

struct OffsetChange {
    std::int64_t instant;
    std::int32_t offsetAfter;

    bool operator==(const OffsetChange&) const = default;
};

}  // namespace zone

}  // namespace workcal

// A check that the zone tests share: the runs of regular dates that a zone table gives.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ZoneTable.h"
#include "support/ZonePrinters.h"

namespace workcal {

// `offsets` holds, for the dates from `firstDay` on, the offset of each regular date and nothing
// for each irregular one, as the test found them.
// Each regular date's run holds it, and holds just the regular dates around it of its offset:
// the dates before and after it are irregular.
inline void ExpectRuns(const zone::ZoneTable& table, std::int64_t firstDay,
                       const std::vector<std::optional<std::int32_t>>& offsets) {
    zone::ZoneCursor cursor(table);
    auto offsetOf = [&](std::int64_t day) -> std::optional<std::optional<std::int32_t>> {
        if (day < firstDay || day >= firstDay + static_cast<std::int64_t>(offsets.size())) {
            return std::nullopt;  // not among the dates checked
        }
        return offsets[static_cast<std::size_t>(day - firstDay)];
    };
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        const std::int64_t day = firstDay + static_cast<std::int64_t>(i);
        const std::optional<zone::DayRun> run = table.RunOf(day);
        ASSERT_EQ(cursor.RunOf(day), run) << day;
        ASSERT_EQ(run.has_value(), offsets[i].has_value()) << day;
        if (!run) {
            continue;
        }
        ASSERT_LE(run->first, day);
        ASSERT_GE(run->last, day);
        ASSERT_EQ(run->offset, *offsets[i]) << day;
        for (std::int64_t d : {run->first, run->last, (run->first + run->last) / 2}) {
            if (auto o = offsetOf(d)) {
                ASSERT_EQ(*o, run->offset) << "date " << d << " of the run of " << day;
            }
        }
        for (std::int64_t d : {run->first - 1, run->last + 1}) {
            if (auto o = offsetOf(d)) {
                ASSERT_EQ(*o, std::nullopt) << "date " << d << " next to the run of " << day;
            }
        }
    }
}

}  // namespace workcal

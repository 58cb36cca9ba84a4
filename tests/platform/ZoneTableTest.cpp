// The zone table's arithmetic on made-up zones, against brute force minute by minute: random
// changes of offset, close together or a day apart, forward and back by up to a day, so that
// local times occur once, twice or never and dates are regular, touched by a switch or skipped.
// (The real zones are in TimeZoneTest.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <vector>

#include "platform/EpochSeconds.h"
#include "platform/ZoneTable.h"
#include "support/MadeUpZones.h"
#include "support/WorkingTimeReference.h"
#include "support/ZonePrinters.h"
#include "support/ZoneRuns.h"

namespace workcal {

namespace {

using zone::LocalInstants;
using zone::OffsetChange;
using zone::ZoneCursor;
using zone::ZoneTable;

constexpr std::int64_t kDay = 86400;

TEST(ZoneTable, MadeUpZonesAgreeWithBruteForceMinuteByMinute) {
    for (int seed = 0; seed < RandomSeeds(); ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(static_cast<unsigned>(seed));
        const MadeUpZone z = RandomZone(rng);
        const ZoneTable table(z.from, z.to, z.first, z.changes);
        const BruteClocks clocks(z);
        ASSERT_EQ(table.Offsets().size(), table.Transitions().size() + 1);

        // Per instant, with a cursor too.
        ZoneCursor cursor(table);
        for (std::int64_t t = z.from; t < z.to; t += 60) {
            ASSERT_EQ(table.OffsetAt(t), z.OffsetAt(t)) << t;
            ASSERT_EQ(cursor.OffsetAt(t), z.OffsetAt(t)) << t;
        }
        // Local times, well inside the span, in order and at random.
        const std::int64_t firstLocal = z.from + 2 * kDay;
        const std::int64_t lastLocal = z.to - 2 * kDay;
        ZoneCursor walking(table);
        for (std::int64_t local = firstLocal; local < lastLocal; local += 60) {
            const LocalInstants expected = clocks.FromLocal(local);
            ASSERT_EQ(table.FromLocal(local), expected) << local;
            ASSERT_EQ(walking.FromLocal(local), expected) << local;
        }
        ZoneCursor jumping(table);
        for (int i = 0; i < 2000; ++i) {
            const std::int64_t local =
                firstLocal +
                60 * static_cast<std::int64_t>(rng() % ((lastLocal - firstLocal) / 60));
            ASSERT_EQ(jumping.FromLocal(local), clocks.FromLocal(local)) << local;
        }

        // Dates: regular when each of 00:00 .. 24:00 occurs once, all at one offset.
        std::vector<std::int64_t> irregular;
        std::vector<std::int64_t> skipped;
        std::vector<std::optional<std::int32_t>> offsets;
        ZoneCursor days(table);
        const std::int64_t firstDay = DayNumberOfEpochSeconds(firstLocal) + 1;
        const std::int64_t lastDay = DayNumberOfEpochSeconds(lastLocal) - 2;
        for (std::int64_t day = firstDay; day <= lastDay; ++day) {
            const std::int64_t dayStart = EpochSecondsOf(day);
            bool regular = true;
            bool anyOccurs = false;
            std::optional<std::int32_t> offset;
            for (std::int64_t local = dayStart; local <= dayStart + kDay; local += 60) {
                const LocalInstants at = clocks.FromLocal(local);
                const bool occurs = at.kind != LocalInstants::Kind::skipped;
                anyOccurs = anyOccurs || (occurs && local < dayStart + kDay);
                const std::int32_t o = static_cast<std::int32_t>(local - at.earliest);
                regular =
                    regular && at.kind == LocalInstants::Kind::once && (!offset || *offset == o);
                offset = o;
            }
            const std::optional<std::int32_t> expected = regular ? offset : std::nullopt;
            ASSERT_EQ(table.DayOffset(day), expected) << day;
            ASSERT_EQ(days.DayOffset(day), expected) << day;
            offsets.push_back(expected);
            if (!regular) {
                irregular.push_back(day);
            }
            if (!anyOccurs) {
                skipped.push_back(day);
            }
        }
        auto within = [&](std::span<const std::int64_t> all) {
            std::vector<std::int64_t> some;
            for (std::int64_t day : all) {
                if (day >= firstDay && day <= lastDay) {
                    some.push_back(day);
                }
            }
            return some;
        };
        ExpectRuns(table, firstDay, offsets);
        EXPECT_EQ(within(table.IrregularDays()), irregular);
        EXPECT_EQ(within(table.SkippedDays()), skipped);
    }
}

TEST(ZoneTable, AZoneThatNeverChangesHasOneIntervalAndOnlyRegularDates) {
    const std::int64_t from = EpochSecondsOf(civil::DayNumberOf(2000, 1, 1));
    const ZoneTable table(from, from + 400 * kDay, 20700, {});  // +5:45
    EXPECT_TRUE(table.Transitions().empty());
    EXPECT_TRUE(table.IrregularDays().empty());
    EXPECT_TRUE(table.SkippedDays().empty());
    EXPECT_EQ(table.DayOffset(civil::DayNumberOf(2000, 6, 1)), 20700);
    EXPECT_EQ(table.FromLocal(from + 5 * kDay),
              (LocalInstants{LocalInstants::Kind::once, from + 5 * kDay - 20700,
                             from + 5 * kDay - 20700}));
}

TEST(ZoneTable, KeepsOnlyChangesOfOffsetInsideWhatItCovers) {
    const std::int64_t from = 1000000;
    const ZoneTable table(from, from + 100 * kDay, 0,
                          {{from, 3600},              // at the first covered instant: no change
                           {from + kDay, 0},          // the same offset: no change
                           {from + 2 * kDay, 3600},   // a change
                           {from + 2 * kDay, 7200},   // not after the one before: dropped
                           {from + 200 * kDay, 0}});  // not covered
    EXPECT_EQ(std::vector<std::int64_t>(table.Transitions().begin(), table.Transitions().end()),
              std::vector<std::int64_t>{from + 2 * kDay});
    EXPECT_EQ(std::vector<std::int32_t>(table.Offsets().begin(), table.Offsets().end()),
              (std::vector<std::int32_t>{0, 3600}));
    EXPECT_TRUE(table.Covers(from));
    EXPECT_FALSE(table.Covers(from + 100 * kDay));
}

}  // namespace

}  // namespace workcal

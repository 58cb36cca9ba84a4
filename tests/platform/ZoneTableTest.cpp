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
#include "support/WorkingTimeReference.h"
#include "support/ZonePrinters.h"
#include "support/ZoneRuns.h"

namespace {

using zone::LocalInstants;
using zone::OffsetChange;
using zone::ZoneCursor;
using zone::ZoneTable;

constexpr std::int64_t kDay = 86400;

// A made-up zone over a few weeks, everything on whole minutes, and its clocks per minute.
struct MadeUpZone {
    std::int64_t from;
    std::int64_t to;
    std::int32_t first;
    std::vector<OffsetChange> changes;

    std::int32_t OffsetAt(std::int64_t instant) const {
        std::int32_t offset = first;
        for (const OffsetChange& c : changes) {
            if (c.instant <= instant) {
                offset = c.offsetAfter;
            }
        }
        return offset;
    }

    // What the clocks show at each minute of [from, to).
    std::vector<std::int64_t> LocalPerMinute() const {
        std::vector<std::int64_t> local;
        for (std::int64_t t = from; t < to; t += 60) {
            local.push_back(t + OffsetAt(t));
        }
        return local;
    }
};

MadeUpZone RandomZone(std::mt19937& rng) {
    MadeUpZone z;
    z.from = EpochSecondsOf(civil::DayNumberOf(2020, 1, 1)) + 60 * static_cast<int>(rng() % 1440);
    z.to = z.from + 40 * kDay;
    auto offset = [&] {
        return 60 * (static_cast<std::int32_t>(rng() % 1441) - 720);  // -12 h .. +12 h
    };
    z.first = offset();
    std::int64_t t = z.from + 3 * kDay;
    std::int32_t current = z.first;
    const int count = static_cast<int>(rng() % 8);
    for (int i = 0; i < count; ++i) {
        // Mostly days apart, sometimes within the hour of the last change.
        t += rng() % 3 == 0 ? 60 * (1 + static_cast<std::int64_t>(rng() % 90))
                            : 60 * (1 + static_cast<std::int64_t>(rng() % (6 * 1440)));
        if (t >= z.to - 3 * kDay) {
            break;
        }
        std::int32_t next = rng() % 2 == 0
                                ? current + 60 * static_cast<std::int32_t>(
                                                     (rng() % 2 == 0 ? 1 : -1) * (30 + rng() % 90))
                                : offset();
        next = std::clamp<std::int32_t>(next, -12 * 3600, 14 * 3600);
        z.changes.push_back({t, next});
        current = next;
    }
    return z;
}

// The made-up zone's clocks minute by minute, looked up: the minutes at which they show a local
// time, and the first minute at which they show a later one.
class BruteClocks {
public:
    explicit BruteClocks(const MadeUpZone& z) : m_from(z.from) {
        const std::vector<std::int64_t> clocks = z.LocalPerMinute();
        for (std::size_t i = 0; i < clocks.size(); ++i) {
            m_at[clocks[i]].push_back(instantOf(i));
            m_highest.push_back(i == 0 ? clocks[i] : std::max(m_highest.back(), clocks[i]));
        }
    }

    // Shown at some minutes: the first and the last of them. Shown at none: the clocks jumped
    // over it at the first minute that shows a later time.
    LocalInstants FromLocal(std::int64_t local) const {
        if (auto it = m_at.find(local); it != m_at.end()) {
            const std::vector<std::int64_t>& at = it->second;
            return {at.size() == 1 ? LocalInstants::Kind::once : LocalInstants::Kind::repeated,
                    at.front(), at.back()};
        }
        const auto later = std::upper_bound(m_highest.begin(), m_highest.end(), local);
        EXPECT_NE(later, m_highest.end()) << "no minute shows " << local << " or later";
        const std::int64_t t = instantOf(static_cast<std::size_t>(later - m_highest.begin()));
        return {LocalInstants::Kind::skipped, t, t};
    }

private:
    std::int64_t instantOf(std::size_t minute) const {
        return m_from + 60 * static_cast<std::int64_t>(minute);
    }

    std::int64_t m_from;
    std::map<std::int64_t, std::vector<std::int64_t>> m_at;
    std::vector<std::int64_t> m_highest;  // the latest local time shown up to each minute
};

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

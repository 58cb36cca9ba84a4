// Made-up zones for the zone tests: random changes of offset over a few weeks, close together
// or days apart, forward and back by up to a day, so that local times occur once, twice or never
// and dates are regular, touched by a switch or skipped; and their clocks minute by minute, by
// brute force, to check the zone tables and what is built on them against.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "platform/CivilDay.h"
#include "platform/EpochSeconds.h"
#include "platform/OffsetChange.h"
#include "platform/ZoneTable.h"

namespace workcal {

// A made-up zone over a few weeks, everything on whole minutes, and its clocks per minute.
struct MadeUpZone {
    std::int64_t from;
    std::int64_t to;
    std::int32_t first;
    std::vector<zone::OffsetChange> changes;

    std::int32_t OffsetAt(std::int64_t instant) const {
        std::int32_t offset = first;
        for (const zone::OffsetChange& c : changes) {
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

inline MadeUpZone RandomZone(std::mt19937& rng) {
    constexpr std::int64_t kDay = 86400;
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
    zone::LocalInstants FromLocal(std::int64_t local) const {
        if (auto it = m_at.find(local); it != m_at.end()) {
            const std::vector<std::int64_t>& at = it->second;
            return {at.size() == 1 ? zone::LocalInstants::Kind::once
                                   : zone::LocalInstants::Kind::repeated,
                    at.front(), at.back()};
        }
        const auto later = std::upper_bound(m_highest.begin(), m_highest.end(), local);
        EXPECT_NE(later, m_highest.end()) << "no minute shows " << local << " or later";
        const std::int64_t t = instantOf(static_cast<std::size_t>(later - m_highest.begin()));
        return {zone::LocalInstants::Kind::skipped, t, t};
    }

private:
    std::int64_t instantOf(std::size_t minute) const {
        return m_from + 60 * static_cast<std::int64_t>(minute);
    }

    std::int64_t m_from;
    std::map<std::int64_t, std::vector<std::int64_t>> m_at;
    std::vector<std::int64_t> m_highest;  // the latest local time shown up to each minute
};

}  // namespace workcal

// The instant index (service/ZonedIndex.h) on made-up zones (support/MadeUpZones.h): switches
// hours or days apart, forward and back by up to a day, so that blocks of irregular dates lie
// next to each other and a block's intervals may reach past the runs around it. Its walk, working
// time, ends of work and working moments agree with brute force: each shift of each date from
// the first minute that shows its start (or the jump over it) to the last minute that shows its
// end, joined.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "platform/EpochSeconds.h"
#include "service/Calendar.h"
#include "service/WorkingTimeIndex.h"
#include "service/ZonedIndex.h"
#include "support/MadeUpZones.h"
#include "support/WorkingTimeReference.h"
#include "support/ZonePrinters.h"

namespace workcal {

namespace {

using worktime::CZonedIndex;
using worktime::Reach;

// Gathers what the walk gives, checking the sink's contract on the way.
class Gathered final : public CInstantSink {
public:
    void Add(std::chrono::sys_seconds start, std::chrono::sys_seconds end) override {
        EXPECT_LT(start, end);
        if (!intervals.empty()) {
            EXPECT_GT(start, intervals.back().end) << "an interval touches the one before";
        }
        intervals.push_back({start, end});
    }
    void Extend(std::chrono::sys_seconds end) override {
        ASSERT_FALSE(intervals.empty());
        EXPECT_GT(end, intervals.back().end);
        intervals.back().end = end;
    }
    std::vector<InstantInterval> intervals;
};

std::int64_t Count(std::chrono::sys_seconds t) {
    return t.time_since_epoch().count();
}

TEST(ZonedIndex, MadeUpZonesAgreeWithBruteForce) {
    for (int seed = 0; seed < RandomSeeds(); ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(static_cast<unsigned>(seed));
        const MadeUpZone z = RandomZone(rng);
        auto table = std::make_shared<const zone::ZoneTable>(z.from, z.to, z.first, z.changes);
        const BruteClocks clocks(z);

        CCalendar set;
        set.AddNewCalendar(1, L"Random", false);
        WorkingTimeReference model;
        model.RandomizeWeek(rng, set, 1);
        model.RandomizeExceptions(rng, set, 1, DayNumberOfEpochSeconds(z.from));
        const CWorkingTimeIndex floating(*set.FindCalendar(1));
        const CZonedIndex index(floating, table);

        // Brute force: every covered date's shifts by the clocks, joined.
        std::vector<InstantInterval> expected;
        for (std::int64_t day = table->FirstCoveredDay(); day <= table->LastCoveredDay(); ++day) {
            for (const MinuteShift& s : model.ListOf(day)) {
                if (s.start >= s.end) {
                    continue;
                }
                const std::int64_t start =
                    clocks.FromLocal(EpochSecondsOf(day, s.start * 60)).earliest;
                const std::int64_t end = clocks.FromLocal(EpochSecondsOf(day, s.end * 60)).latest;
                if (start < end) {
                    expected.push_back({AsSysSeconds(start), AsSysSeconds(end)});
                }
            }
        }
        std::sort(
            expected.begin(), expected.end(),
            [](const InstantInterval& a, const InstantInterval& b) { return a.start < b.start; });
        std::vector<InstantInterval> joined;
        for (const InstantInterval& i : expected) {
            if (!joined.empty() && i.start <= joined.back().end) {
                joined.back().end = std::max(joined.back().end, i.end);
            } else {
                joined.push_back(i);
            }
        }

        // The regions follow each other and cover the dates of the table.
        const auto& regions = index.Regions();
        ASSERT_FALSE(regions.empty());
        EXPECT_EQ(regions.front().firstDay, table->FirstCoveredDay());
        EXPECT_EQ(regions.back().lastDay, table->LastCoveredDay());
        for (size_t k = 1; k < regions.size(); ++k) {
            EXPECT_EQ(regions[k].firstDay, regions[k - 1].lastDay + 1);
            EXPECT_GT(regions[k].start, regions[k - 1].start);
            EXPECT_NE(regions[k].block, regions[k - 1].block);
        }

        std::optional<std::int64_t> lastEnd;
        Gathered walked;
        index.Walk(index.CoveredFrom(), index.CoveredTo(), walked, lastEnd);
        ASSERT_EQ(walked.intervals, joined);

        auto seconds = [&](std::int64_t a, std::int64_t b) {
            std::int64_t sum = 0;
            for (const InstantInterval& i : joined) {
                sum += std::max<std::int64_t>(
                    0, std::min(Count(i.end), b) - std::max(Count(i.start), a));
            }
            return sum;
        };
        const std::int64_t from = index.CoveredFrom();
        const std::int64_t span = index.CoveredTo() - from;
        for (int q = 0; q < 200; ++q) {
            std::int64_t a = from + static_cast<std::int64_t>(rng() % static_cast<unsigned>(span));
            std::int64_t b = from + static_cast<std::int64_t>(rng() % static_cast<unsigned>(span));
            if (a > b) {
                std::swap(a, b);
            }
            SCOPED_TRACE(UtcText(a) + " .. " + UtcText(b));
            const std::int64_t work = seconds(a, b);
            ASSERT_EQ(index.WorkingSeconds(a, b), work);
            const bool working = std::any_of(joined.begin(), joined.end(), [a](const auto& i) {
                return Count(i.start) <= a && a < Count(i.end);
            });
            EXPECT_EQ(index.IsWorking(a), working);
            if (work > 0) {
                // The end of the work is b itself or the end of the last interval before it.
                const worktime::Found end = index.After(a, work);
                ASSERT_EQ(end.reach, Reach::found);
                EXPECT_EQ(seconds(a, end.instant), work);
                EXPECT_TRUE(index.IsWorking(end.instant - 1));
                EXPECT_LE(end.instant, b);
                const worktime::Found begin = index.Before(b, work);
                ASSERT_EQ(begin.reach, Reach::found);
                EXPECT_EQ(seconds(begin.instant, b), work);
                EXPECT_TRUE(index.IsWorking(begin.instant));
                EXPECT_GE(begin.instant, a);
                // Windows of the walk, one after the other, give the same intervals.
                Gathered pieces;
                std::optional<std::int64_t> pieceEnd;
                index.Walk(index.CoveredFrom(), a, pieces, pieceEnd);
                index.Walk(a, b, pieces, pieceEnd);
                index.Walk(b, index.CoveredTo(), pieces, pieceEnd);
                EXPECT_EQ(pieces.intervals, joined);
            }
            // More work than is left: the table's end, which is not the range's.
            EXPECT_EQ(index.After(a, seconds(a, index.CoveredTo()) + 1).reach, Reach::beyond);
            EXPECT_EQ(index.Before(a, seconds(from, a) + 1).reach, Reach::beyond);
        }
    }
}

}  // namespace

}  // namespace workcal

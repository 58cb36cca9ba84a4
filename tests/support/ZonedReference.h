// The working intervals of a zoned calendar the slow, obvious way: minute by minute through the
// zone's UTC offsets as the C library gives them (support/CLibraryZone.h). It shares no code with
// the library's zone tables or walk, so the zoned queries are checked against it.
//
// The rule it models: a zoned calendar's shifts are wall-clock times of each date in its zone; a
// shift runs from the earliest instant at which its start occurs on that date to the latest
// instant at which its end occurs. A time repeated by a fall-back switch is so covered whole; a
// time inside a skipped hour falls at the switch; 24:00 is the next date's 00:00. Here:
//   start: the first instant at which the clocks show the start or a later time;
//   end:   the last instant at which the clocks show the end, or, when they never show it,
//          the first instant at which they show a later time;
// each found by stepping through the minutes of a span with the offset of each minute (the
// offsets of the zones checked change on whole minutes only, which the constructor checks), then
// to the second inside the minute, where the offset is one.
//
// All times are whole seconds since 1970-01-01 00:00: instants on UTC, wall-clock ("local")
// times on the zone's clocks. A span covers a few days or weeks: it holds every minute.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "support/CLibraryZone.h"
#include "support/WorkingTimeReference.h"

namespace workcal {

struct SecondShift {
    int start;  // seconds after the date's 00:00
    int end;    // seconds after the date's 00:00; 86400 is 24:00, the next date's 00:00
};
// The shifts of a date, by OLE day number (days since 30 December 1899; 1 January 1970 is
// 25569).
using ShiftsOfDate = std::function<std::vector<SecondShift>(std::int64_t dayNumber)>;

// Intervals of instants, [first, second).
using InstantIntervals = std::vector<std::pair<std::int64_t, std::int64_t>>;

class ZonedReference {
public:
    static constexpr std::int64_t kUnixEpochDay = 25569;
    static constexpr std::int64_t kDay = 86400;

    // The offsets of every minute of the instants [from, to) (whole minutes).
    ZonedReference(const CLibraryZone& zone, std::int64_t from, std::int64_t to)
        : m_first(FloorTo(from, 60)) {
        for (std::int64_t m = m_first; m < to; m += 60) {
            const std::int32_t offset = zone.OffsetAt(m);
            EXPECT_EQ(offset, zone.OffsetAt(m + 59))
                << zone.Name() << " changes its offset inside the minute at " << m;
            m_offsets.push_back(offset);
        }
    }

    std::int64_t SpanFrom() const { return m_first; }
    std::int64_t SpanTo() const {
        return m_first + 60 * static_cast<std::int64_t>(m_offsets.size());
    }

    std::int32_t OffsetAt(std::int64_t instant) const { return m_offsets[minuteOf(instant)]; }

    // The first instant at which the clocks show `local` or a later time. (No zone's clocks
    // stand a day and two hours from UTC, so that instant lies within that much of `local`.)
    std::int64_t EarliestAt(std::int64_t local) const {
        for (std::size_t i = minuteNear(local - kFarthest); i < m_offsets.size(); ++i) {
            const std::int64_t minute = m_first + 60 * static_cast<std::int64_t>(i);
            if (minute + m_offsets[i] + 59 >= local) {
                EXPECT_GT(i, 0u) << "the span starts too late for " << local;
                return std::max(minute, local - m_offsets[i]);
            }
        }
        ADD_FAILURE() << "the span ends before the clocks show " << local;
        return SpanTo();
    }

    // The last instant at which the clocks show `local`; when they never show it, the first
    // instant at which they show a later time (the switch).
    std::int64_t LatestAt(std::int64_t local) const {
        for (std::size_t i = minuteNear(local + kFarthest) + 1; i-- > 0;) {
            const std::int64_t minute = m_first + 60 * static_cast<std::int64_t>(i);
            if (minute + m_offsets[i] <= local && local <= minute + m_offsets[i] + 59) {
                EXPECT_LT(i + 1, m_offsets.size()) << "the span ends too early for " << local;
                return local - m_offsets[i];
            }
        }
        return EarliestAt(local);
    }

    // The shifts' intervals that lie in the instants [from, to], cut to it, ascending, touching
    // and overlapping ones joined. The span must reach two days beyond both ends.
    InstantIntervals Intervals(const ShiftsOfDate& shifts, std::int64_t from,
                               std::int64_t to) const {
        EXPECT_LE(SpanFrom(), from - 2 * kDay);
        EXPECT_GE(SpanTo(), to + 2 * kDay);
        InstantIntervals pieces;
        // Every date whose times can fall into from..to: offsets stay within a day of UTC.
        const std::int64_t firstDay = FloorTo(from, kDay) / kDay - 1 + kUnixEpochDay;
        const std::int64_t lastDay = FloorTo(to, kDay) / kDay + 1 + kUnixEpochDay;
        for (std::int64_t day = firstDay; day <= lastDay; ++day) {
            const std::int64_t dayStart = (day - kUnixEpochDay) * kDay;
            for (const SecondShift& shift : shifts(day)) {
                std::int64_t start = EarliestAt(dayStart + shift.start);
                std::int64_t end = LatestAt(dayStart + shift.end);
                start = std::max(start, from);
                end = std::min(end, to);
                if (start < end) {
                    pieces.emplace_back(start, end);
                }
            }
        }
        std::sort(pieces.begin(), pieces.end());
        InstantIntervals joined;
        for (const auto& piece : pieces) {
            if (!joined.empty() && piece.first <= joined.back().second) {
                joined.back().second = std::max(joined.back().second, piece.second);
            } else {
                joined.push_back(piece);
            }
        }
        return joined;
    }

    // The working seconds in [from, to]: the sum of the intervals' lengths.
    std::int64_t WorkingSeconds(const ShiftsOfDate& shifts, std::int64_t from,
                                std::int64_t to) const {
        std::int64_t seconds = 0;
        for (const auto& [start, end] : Intervals(shifts, from, to)) {
            seconds += end - start;
        }
        return seconds;
    }

private:
    static constexpr std::int64_t kFarthest = 26 * 3600;

    // The minute of the span that holds `instant`, or the span's first or last minute.
    std::size_t minuteNear(std::int64_t instant) const {
        if (instant <= m_first) {
            return 0;
        }
        return std::min(m_offsets.size() - 1, static_cast<std::size_t>((instant - m_first) / 60));
    }

    static std::int64_t FloorTo(std::int64_t value, std::int64_t unit) {
        const std::int64_t q = value / unit - (value % unit != 0 && value < 0);
        return q * unit;
    }

    std::size_t minuteOf(std::int64_t instant) const {
        EXPECT_GE(instant, SpanFrom());
        EXPECT_LT(instant, SpanTo());
        return static_cast<std::size_t>((instant - m_first) / 60);
    }

    std::int64_t m_first;                 // the first minute of the span
    std::vector<std::int32_t> m_offsets;  // one per minute
};

// The shifts of the minute model of support/WorkingTimeReference.h (its day numbers are OLE day
// numbers, its week and exceptions wall-clock times), for the zoned reference.
inline ShiftsOfDate ShiftsOf(const WorkingTimeReference& model) {
    return [&model](std::int64_t dayNumber) {
        std::vector<SecondShift> shifts;
        for (const MinuteShift& s : model.ListOf(dayNumber)) {
            shifts.push_back({s.start * 60, s.end * 60});
        }
        return shifts;
    };
}

}  // namespace workcal

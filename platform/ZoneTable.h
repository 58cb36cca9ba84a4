// A zone's clocks over a span of instants, as flat sorted arrays: the table that every per-day
// lookup of a zoned calendar reads, so that a walk through dates asks the zone database nothing.
//
// Instants and wall-clock times are whole seconds since 1970-01-01 00:00 (platform/EpochSeconds.h):
// an instant on UTC, a wall-clock ("local") time on the zone's clocks. With n changes of offset,
// the table has n + 1 intervals: interval k runs from change k - 1 (from the start of time for
// k = 0) up to change k (to the end of time for k = n), and the zone's clocks stand Offsets()[k]
// seconds ahead of UTC in it. Interval k shows the local times [S_k, E_k) with
// S_k = Transitions()[k - 1] + Offsets()[k] and E_k = Transitions()[k] + Offsets()[k].
//
// A local time occurs at an instant when the zone's clocks show it then. Around a change it may
// occur twice (the clocks went back: the repeated hour of autumn) or never (they went forward:
// the skipped hour of spring). FromLocal answers all three:
// - once: that instant;
// - repeated: the earlier and the later instant;
// - skipped: the change itself, "the switch" (the instant at which the clocks jumped over it),
//   as both the earliest and the latest instant. A shift that starts or ends in a skipped hour
//   starts or ends at the switch.
// So a shift of a zoned calendar, a start and an end on a date's wall clock, runs from
// FromLocal(start).earliest to FromLocal(end).latest: a repeated hour inside it is covered
// whole, and 24:00 is the next date's 00:00.
//
// The clean range of interval k, [CleanFrom(k), CleanTo(k)), holds the local times that occur
// exactly once, in interval k: most of the local times of a year. Both bounds grow with k. A date
// whose wall-clock times 00:00 through 24:00 all lie in one clean range is regular: one offset
// maps all of its times (instant = local - offset), and DayOffset names it. The others, the
// dates that a switch touches, are irregular; the walk asks FromLocal for their times. The
// regular dates of one clean range form a run, which RunOf gives whole: a walk through dates
// looks its zone up once per run (twice a year in most zones), not once per date.
//
// A table answers for the instants it covers, [CoveredFrom(), CoveredTo()): it holds every change
// inside them (outside, the first or the last offset would be taken for the zone's). Built for
// the years first..last, it covers every local time of those years in any zone. It never changes
// once built, so any number of threads may read it; a ZoneCursor is one reader's position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "platform/EpochSeconds.h"
#include "platform/OffsetChange.h"

namespace workcal {

namespace zone {

// Dates first..last (OLE day numbers), all regular at one offset.
struct DayRun {
    std::int64_t first;
    std::int64_t last;
    std::int32_t offset;

    bool operator==(const DayRun&) const = default;
};

// How a local time maps to instants (see above).
struct LocalInstants {
    enum class Kind { once, repeated, skipped };
    Kind kind;
    std::int64_t earliest;  // once: the instant; repeated: the earlier one; skipped: the switch
    std::int64_t latest;    // once: the instant; repeated: the later one; skipped: the switch

    bool operator==(const LocalInstants&) const = default;
};

class ZoneTable {
public:
    // Stands for "no bound" among the clean ranges' bounds.
    static constexpr std::int64_t kNoBound = std::numeric_limits<std::int64_t>::max();

    // The table of a zone whose offset is `firstOffset` from `coveredFrom` on and changes as
    // `changes` say (ascending, strictly inside the covered span; a change that keeps the offset
    // is dropped).
    ZoneTable(std::int64_t coveredFrom, std::int64_t coveredTo, std::int32_t firstOffset,
              const std::vector<OffsetChange>& changes);

    std::int64_t CoveredFrom() const { return m_coveredFrom; }
    std::int64_t CoveredTo() const { return m_coveredTo; }
    bool Covers(std::int64_t instant) const {
        return instant >= m_coveredFrom && instant < m_coveredTo;
    }

    // The changes' instants, ascending, and the offsets of the n + 1 intervals (seconds east of
    // UTC): Offsets()[i] holds before Transitions()[i], Offsets()[i + 1] from it on.
    std::span<const std::int64_t> Transitions() const { return m_transitions; }
    std::span<const std::int32_t> Offsets() const { return m_offsets; }
    std::int32_t MinOffset() const { return m_minOffset; }
    std::int32_t MaxOffset() const { return m_maxOffset; }

    // The interval that holds `instant`: the number of changes at or before it.
    std::size_t IntervalOf(std::int64_t instant) const;
    std::int32_t OffsetAt(std::int64_t instant) const { return m_offsets[IntervalOf(instant)]; }
    std::int64_t ToLocal(std::int64_t instant) const { return instant + OffsetAt(instant); }
    LocalInstants FromLocal(std::int64_t local) const;

    // The clean range of interval k (see above); -kNoBound and kNoBound stand for no bound.
    std::int64_t CleanFrom(std::size_t k) const { return m_cleanFrom[k]; }
    std::int64_t CleanTo(std::size_t k) const { return m_cleanTo[k]; }
    // The first interval whose clean range ends after `local`: the one whose clean range holds
    // it, if any does.
    std::size_t CleanIntervalOf(std::int64_t local) const;

    // The one offset that maps every wall-clock time of date `dayNumber` (an OLE day number),
    // 00:00 through 24:00, each occurring once; nothing for an irregular date.
    std::optional<std::int32_t> DayOffset(std::int64_t dayNumber) const;
    // The run of regular dates that holds date `dayNumber`, as far as the table covers dates;
    // nothing for an irregular date. The dates just before and after a run are irregular.
    std::optional<DayRun> RunOf(std::int64_t dayNumber) const;
    // The dates whose wall-clock times all lie in covered instants.
    std::int64_t FirstCoveredDay() const { return m_firstCoveredDay; }
    std::int64_t LastCoveredDay() const { return m_lastCoveredDay; }
    // The covered dates that are irregular, and of those the dates that the zone skipped
    // entirely (Pacific/Apia's 30 December 2011: no wall-clock time of it ever occurred), as
    // ascending day numbers. A date is covered when all of its wall-clock times lie in covered
    // instants.
    std::span<const std::int64_t> IrregularDays() const { return m_irregularDays; }
    std::span<const std::int64_t> SkippedDays() const { return m_skippedDays; }
    bool IsSkippedDay(std::int64_t dayNumber) const;

private:
    friend class ZoneCursor;

    // FromLocal for a local time that lies in no clean range.
    LocalInstants fromLocalNearSwitch(std::int64_t local) const;
    // Interval k shows the local times [StartLocal(k), EndLocal(k)).
    std::int64_t startLocal(std::size_t k) const;
    std::int64_t endLocal(std::size_t k) const;
    // The day offset of a date whose 00:00 is `dayStart`, given CleanIntervalOf(dayStart).
    std::optional<std::int32_t> dayOffsetIn(std::size_t k, std::int64_t dayStart) const {
        if (m_cleanFrom[k] <= dayStart && dayStart + kDay < m_cleanTo[k]) {
            return m_offsets[k];
        }
        return std::nullopt;
    }
    // The run of the date whose 00:00 is `dayStart`, given CleanIntervalOf(dayStart).
    std::optional<DayRun> runIn(std::size_t k, std::int64_t dayStart) const;
    // The dates (from 1970) whose 00:00 .. 24:00 lie in clean range k, the covered ends for no
    // bound; first > last when there are none.
    std::int64_t firstCleanDay(std::size_t k) const;
    std::int64_t lastCleanDay(std::size_t k) const;
    void findIrregularDays();

    static constexpr std::int64_t kDay = 86400;

    std::int64_t m_coveredFrom;
    std::int64_t m_coveredTo;
    std::vector<std::int64_t> m_transitions;  // n, ascending
    std::vector<std::int32_t> m_offsets;      // n + 1
    std::int32_t m_minOffset;
    std::int32_t m_maxOffset;
    std::int64_t m_firstCoveredDay = 0;
    std::int64_t m_lastCoveredDay = 0;
    std::vector<std::int64_t> m_cleanFrom;  // n + 1, never falls
    std::vector<std::int64_t> m_cleanTo;    // n + 1, never falls
    // For the local times near a switch: the latest end and the earliest start of the local
    // times of the intervals up to k, and from k on; neither falls with k.
    std::vector<std::int64_t> m_endsUpTo;
    std::vector<std::int64_t> m_startsFrom;
    std::vector<std::int64_t> m_irregularDays;
    std::vector<std::int64_t> m_skippedDays;
};

// One reader's position in a table, for lookups whose arguments mostly ascend (a walk through
// dates): each costs a comparison or two while the cursor steps over the changes it passes. Any
// order is answered correctly; a jump costs a binary search.
class ZoneCursor {
public:
    explicit ZoneCursor(const ZoneTable& table) : m_table(&table) {}

    std::int32_t OffsetAt(std::int64_t instant);
    std::int64_t ToLocal(std::int64_t instant) { return instant + OffsetAt(instant); }
    LocalInstants FromLocal(std::int64_t local);
    std::optional<std::int32_t> DayOffset(std::int64_t dayNumber) {
        // Clean ranges do not overlap: a date inside the last one found needs no search.
        const std::int64_t dayStart = EpochSecondsOf(dayNumber);
        if (m_table->m_cleanFrom[m_clean] <= dayStart &&
            dayStart + ZoneTable::kDay < m_table->m_cleanTo[m_clean]) {
            return m_table->m_offsets[m_clean];
        }
        return m_table->dayOffsetIn(seekClean(dayStart), dayStart);
    }
    std::optional<DayRun> RunOf(std::int64_t dayNumber);

private:
    std::size_t seekClean(std::int64_t local);  // CleanIntervalOf, from where the cursor stands

    const ZoneTable* m_table;
    std::size_t m_interval = 0;  // the last interval that OffsetAt found
    std::size_t m_clean = 0;     // the last clean interval that FromLocal or DayOffset found
};

}  // namespace zone

}  // namespace workcal

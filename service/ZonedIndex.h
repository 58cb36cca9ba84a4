// The index behind the scheduling queries in instants (internal to the library; not installed):
// one calendar's working time on the clocks of its zone, over the instants of a zone table.
//
// The table's dates fall into regions, in instant order: runs of regular dates, on which one
// offset maps every wall-clock time of the date (instant = local - offset), and blocks of the
// irregular dates between them, which a switch of the clocks touches. On a run the calendar's
// wall-clock index answers (service/WorkingTimeIndex.h), its moments shifted by the offset; a
// block's intervals are found exactly, each shift from the earliest instant of its start to the
// latest instant of its end (platform/ZoneTable.h), and joined. A run starts at its first date's
// 00:00 and ends at the 24:00 of its last, each of which the clocks show once; a block holds the
// instants between the runs around it, so no interval of one region reaches into another: they
// can only touch (a run's dates are regular: no other time of the clocks shows their times).
//
// Z(t), the working seconds before instant t counted from the start of the table, is on a run
// the wall-clock index's F(t + offset) plus a constant of the run, and on a block the seconds
// before the block plus those of its intervals before t. Z never falls, so the working time of
// a period is Z(to) - Z(from), and where a task of some working time ends is found by a binary
// search over the regions' Z values, then by the wall-clock index inside a run (or by the
// intervals of a block): O(log) in the table's switches and the calendar's exceptions.
//
// A floating calendar is the case of a table with one offset, 0, and no switch: one run.
// Instants are whole seconds since 1970 (platform/EpochSeconds.h). An index never changes once
// built, so any number of threads may read it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "platform/ZoneTable.h"
#include "service/InstantSink.h"

namespace workcal {

class CCalendar;
class CWorkingTimeIndex;

namespace zone {
class TimeZone;
}

namespace worktime {

// What a query found: the answer, no answer in the range of dates, or that it needs instants
// the index does not cover (the caller asks an index over a wider table).
enum class Reach { found, none, beyond };

struct Found {
    Reach reach;
    std::int64_t instant;  // when found
};

class CZonedIndex {
public:
    struct Region {
        std::int64_t start;     // its first instant; it ends where the next region starts
        std::int64_t firstDay;  // its wall-clock dates (OLE day numbers)
        std::int64_t lastDay;
        std::int32_t offset;  // a run's offset; 0 for a block
        bool block;
        std::int64_t zBefore;  // Z(start)
        std::int64_t zBase;    // a run's Z(t) - F(t + offset)
    };

    // The index of the calendar of `floating` on the clocks of `table`, for the dates of the
    // table that lie in the range of dates.
    CZonedIndex(const CWorkingTimeIndex& floating, std::shared_ptr<const zone::ZoneTable> table);
    CZonedIndex(const CZonedIndex&) = delete;
    CZonedIndex& operator=(const CZonedIndex&) = delete;

    // The instants the index answers for: [CoveredFrom(), CoveredTo()).
    std::int64_t CoveredFrom() const { return m_starts.front(); }
    std::int64_t CoveredTo() const { return m_coveredTo; }
    // It holds the first (last) date of the range: nothing lies before (after) it.
    bool HoldsFirstDay() const { return m_holdsFirstDay; }
    bool HoldsLastDay() const { return m_holdsLastDay; }

    // REQUIRES for all below: every instant given lies in the covered instants (for
    // WorkingSeconds, `to` may be CoveredTo()).
    std::int64_t WorkingSeconds(std::int64_t from, std::int64_t to) const;
    // Where `seconds` (> 0) of working time from `start` end, forwards or backwards.
    Found After(std::int64_t start, std::int64_t seconds) const;
    Found Before(std::int64_t start, std::int64_t seconds) const;
    bool IsWorking(std::int64_t t) const;
    // The walk: gives `sink` the intervals that lie in [from, to), cut to it, after an interval
    // that ends at `*lastEnd` (none when null), which it updates.
    void Walk(std::int64_t from, std::int64_t to, CInstantSink& sink,
              std::optional<std::int64_t>& lastEnd) const;

    // --- For the walk and the tests ---
    const std::vector<Region>& Regions() const { return m_regions; }
    size_t RegionOf(std::int64_t t) const;  // the region that holds t
    const CWorkingTimeIndex& Floating() const { return m_floating; }
    const zone::ZoneTable& Table() const { return *m_table; }
    // The intervals of a block's dates in instants, ascending, disjoint, not touching.
    void BlockIntervals(const Region& block, std::vector<InstantInterval>& out) const;
    // The intervals of the dates first..last in instants, ascending, disjoint, not touching.
    void DateIntervals(std::int64_t first, std::int64_t last,
                       std::vector<InstantInterval>& out) const;

private:
    std::int64_t z(std::int64_t t, size_t region) const;
    std::int64_t regionEnd(size_t k) const {
        return k + 1 < m_regions.size() ? m_regions[k + 1].start : m_coveredTo;
    }
    std::int64_t zEnd(size_t k) const {
        return k + 1 < m_regions.size() ? m_regions[k + 1].zBefore : m_zEnd;
    }
    void build();

    const CWorkingTimeIndex& m_floating;
    std::shared_ptr<const zone::ZoneTable> m_table;
    std::vector<Region> m_regions;
    std::vector<std::int64_t> m_starts;    // the regions' starts, for the search
    std::vector<std::int64_t> m_zBefores;  // the regions' Z(start), for the search
    std::int64_t m_coveredTo = 0;
    std::int64_t m_zEnd = 0;  // Z(CoveredTo())
    bool m_holdsFirstDay = false;
    bool m_holdsLastDay = false;
};

// The table of a floating calendar: offset 0 everywhere.
std::shared_ptr<const zone::ZoneTable> FloatingTable();
// A zone's table of every year of the range, built once per process.
std::shared_ptr<const zone::ZoneTable> WholeRangeTable(const zone::TimeZone& zone);

}  // namespace worktime

// The instant index of every calendar of a set that has been asked about, by id: over the common
// years of its zone's table first, and over the whole range when a query needs it. Entries go
// when their calendar changes (its zone included), which no query overlaps.
class CZonedIndexes {
public:
    // The index of calendar `id` of `set`, whose wall-clock index is `floating`, in its zone.
    const worktime::CZonedIndex* Get(int id, const CWorkingTimeIndex& floating,
                                     const CCalendar& set, bool wholeRange);
    void MarkChanged(int id);
    void MarkAllChanged();

private:
    struct Entry {
        int id = 0;
        const CWorkingTimeIndex* floating = nullptr;
        std::unique_ptr<const worktime::CZonedIndex> common;
        std::unique_ptr<const worktime::CZonedIndex> whole;
    };
    std::shared_mutex m_mutex;
    std::unordered_map<int, Entry> m_indexes;
    // The entry whose common index was asked for last, read without the lock, as the wall-clock
    // indexes do (its common index never changes while it is there).
    std::atomic<const Entry*> m_last{nullptr};
};

}  // namespace workcal

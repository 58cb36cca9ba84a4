/*
 * Answers working-time questions about instants (seconds since 1970, UTC) by laying a zone's
 * offsets over the wall-clock index. `build` cuts the covered dates into regions in time order:
 * runs of dates under one offset, and blocks of the remaining dates. Inside a run a query is
 * shifted by the offset and handed to the wall-clock index; inside a block the intervals are
 * converted date by date. Z, the working seconds from the start of the first region, is stored at
 * each region's start, so a query finds its region by binary search and then works within it.
 * `CZonedIndexes` builds these indexes on demand, and a change to a calendar must be marked there
 * to drop them.
 */
#include "service/ZonedIndex.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/DateConstants.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"
#include "service/Calendar.h"
#include "service/WorkingTimeIndex.h"

namespace workcal {

namespace worktime {

namespace {

constexpr std::int64_t kDay = kSecondsPerDay;

// The wall-clock index's moment of a wall-clock time.
WorkMoment MomentOfLocal(std::int64_t local) {
    return {DayNumberOfEpochSeconds(local), static_cast<double>(SecondOfDayOfEpochSeconds(local))};
}

// A wall-clock index's moment as seconds since 1970 on its clocks; its seconds are whole, as
// every span and every moment asked about is.
std::int64_t LocalOfMoment(const WorkMoment& m) {
    // The index works in doubles, so rounding brings the whole second back exactly before offsets
    // are taken from it.
    return EpochSecondsOf(m.day) + std::llround(m.second);
}

// Sorts intervals and joins those that overlap or touch.
void Join(std::vector<InstantInterval>& intervals) {
    // Joining in one pass needs ascending starts: an interval can then only meet the last one
    // kept. [0, 10), [10, 20), [5, 8) sort to [0, 10), [5, 8), [10, 20) and become [0, 20).
    std::sort(intervals.begin(), intervals.end(),
              [](const InstantInterval& a, const InstantInterval& b) { return a.start < b.start; });
    size_t kept = 0;
    for (const InstantInterval& i : intervals) {
        if (kept > 0 && i.start <= intervals[kept - 1].end) {
            // The maximum matters when `i` lies inside the kept interval: [5, 8) must not shorten
            // [0, 10).
            intervals[kept - 1].end = std::max(intervals[kept - 1].end, i.end);
        } else {
            // `kept` never passes the element being read, so writing in place loses nothing.
            intervals[kept++] = i;
        }
    }
    intervals.resize(kept);
}

std::int64_t Seconds(std::chrono::sys_seconds t) {
    return t.time_since_epoch().count();
}

std::chrono::sys_seconds Instant(std::int64_t t) {
    return std::chrono::sys_seconds{std::chrono::seconds{t}};
}

// Offsets stay within a day of UTC: two days around the range hold all of its instants.
constexpr std::int64_t kMargin = 2 * kDay;

}  // namespace

// With offset 0 and no changes, wall-clock seconds and instants are the same numbers. One table
// therefore serves every calendar without a zone.
std::shared_ptr<const zone::ZoneTable> FloatingTable() {
    static const auto table = std::make_shared<const zone::ZoneTable>(
        kFirstEpochSecond - kMargin, kLastEpochSecond + 1 + kMargin, 0,
        std::vector<zone::OffsetChange>{});
    return table;
}

// Tables are keyed by the zone's address and kept once built. The lock is held during building
// too, so a second caller for the same zone waits for the table instead of building its own.
std::shared_ptr<const zone::ZoneTable> WholeRangeTable(const zone::TimeZone& zone) {
    static std::mutex mutex;
    static std::map<const zone::TimeZone*, std::shared_ptr<const zone::ZoneTable>> tables;
    std::lock_guard<std::mutex> lock(mutex);
    auto& table = tables[&zone];  // zones live as long as the process
    if (!table) {
        table = zone.Table(kOleDateFirstYear, kOleDateLastYear);
    }
    return table;
}

// The wall-clock index is held by reference (it cannot be copied), so it must outlive this object;
// the table is shared and kept alive from here.
CZonedIndex::CZonedIndex(const CWorkingTimeIndex& floating,
                         std::shared_ptr<const zone::ZoneTable> table)
    : m_floating(floating), m_table(std::move(table)) {
    build();
}

void CZonedIndex::DateIntervals(std::int64_t first, std::int64_t last,
                                std::vector<InstantInterval>& out) const {
    out.clear();
    zone::ZoneCursor cursor(*m_table);
    for (std::int64_t day = first; day <= last; ++day) {
        const CWorkingTimeIndex::DaySpans spans = m_floating.SpansOfDay(day);
        for (int i = 0; i < spans.count; ++i) {
            // A span runs from the first time the clocks show its start to the last time they show
            // its end, so a repeated hour counts in full. If clocks go back from 03:00 to 02:00, a
            // span 01:00 to 02:15 lasts 2 h 15 min.
            const std::int64_t start =
                cursor.FromLocal(EpochSecondsOf(day, spans.spans[i].start)).earliest;
            const std::int64_t end =
                cursor.FromLocal(EpochSecondsOf(day, spans.spans[i].end)).latest;
            // Times that the clocks skip can leave a span with no length; it is dropped.
            if (start < end) {
                out.push_back({Instant(start), Instant(end)});
            }
        }
    }
    // Spans that are apart on the clock can overlap as instants. With 03:00 set back to 02:00,
    // 01:00-02:15 ends at the second 02:15, while 02:45-04:00 starts at the first 02:45, half an
    // hour earlier. Unjoined, that half hour would count twice. Joining also merges a span that
    // ends at 24:00 with one that starts at the next 00:00.
    Join(out);
}

// Converts the block's dates anew at each call, so a query inside a block takes time in proportion
// to its dates.
void CZonedIndex::BlockIntervals(const Region& block, std::vector<InstantInterval>& out) const {
    DateIntervals(block.firstDay, block.lastDay, out);
}

// Fills the parallel arrays `m_regions`, `m_starts` and `m_zBefores`. Both number arrays must
// ascend (equal neighbours are allowed), as the queries search them by halves. At least one date
// must be covered, since the last region is read at the end.
void CZonedIndex::build() {
    const zone::ZoneTable& table = *m_table;
    const std::int64_t firstDay = std::max(table.FirstCoveredDay(), civil::kFirstDay);
    const std::int64_t lastDay = std::min(table.LastCoveredDay(), civil::kLastDay);
    // When a search runs out of work, these two flags tell whether the calendar's own range ended
    // or just the table.
    m_holdsFirstDay = firstDay == civil::kFirstDay;
    m_holdsLastDay = lastDay == civil::kLastDay;

    // Runs of regular dates and blocks of the others, in date order.
    struct Raw {
        std::int64_t first;
        std::int64_t last;
        std::int32_t offset;
        bool block;
    };
    std::vector<Raw> raw;
    zone::ZoneCursor cursor(table);
    for (std::int64_t day = firstDay; day <= lastDay;) {
        if (const std::optional<zone::DayRun> run = cursor.RunOf(day)) {
            // A run may reach past the last covered date, so it is cut there.
            const std::int64_t last = std::min(run->last, lastDay);
            raw.push_back({day, last, run->offset, false});
            day = last + 1;
        } else {
            std::int64_t last = day;
            // Neighbouring dates without a run go into one block, so that a span running over
            // midnight between them is joined rather than split across regions.
            while (last < lastDay && !cursor.RunOf(last + 1)) {
                ++last;
            }
            raw.push_back({day, last, 0, true});
            day = last + 1;
        }
    }

    // A run's wall-clock midnight becomes an instant by taking the offset away: at offset 3600,
    // local 86400 is instant 82800. A block has no single offset, so the table converts its
    // midnight.
    auto startOf = [&table](const Raw& r) {
        return r.block ? table.FromLocal(EpochSecondsOf(r.first)).earliest
                       : EpochSecondsOf(r.first) - r.offset;
    };
    auto endOf = [&table](const Raw& r) {
        return r.block ? table.FromLocal(EpochSecondsOf(r.last + 1)).latest
                       : EpochSecondsOf(r.last + 1) - r.offset;
    };

    // A block's intervals lie between the runs around it: the last date of the run before it is
    // regular, so no earlier interval of the clocks shows a time after that date's 00:00 and none
    // before its 24:00 shows the block's times; likewise after it. So regions only touch.
    std::vector<InstantInterval> intervals;
    std::int64_t z = 0;
    for (const Raw& r : raw) {
        Region region{startOf(r), r.first, r.last, r.block ? 0 : r.offset, r.block, z, 0};
        if (r.block) {
            DateIntervals(r.first, r.last, intervals);
            for (const InstantInterval& i : intervals) {
                z += Seconds(i.end) - Seconds(i.start);
            }
        } else {
            // `zBase` turns the wall-clock running sum into Z with one addition. If Z is 100000 at
            // the region's start and the sum before its first date is 90000, `zBase` is 10000, and
            // a later date with sum 95000 has Z 105000.
            region.zBase = z - m_floating.SecondsBefore(r.first);
            z += m_floating.SecondsBefore(r.last + 1) - m_floating.SecondsBefore(r.first);
        }
        m_regions.push_back(region);
        m_starts.push_back(region.start);
        m_zBefores.push_back(region.zBefore);
    }
    // The last region has no successor whose start and Z would mark its end, so both are kept
    // separately.
    m_coveredTo = endOf(raw.back());
    m_zEnd = z;
}

// Gives the last region that starts at or before `t`, so an instant on a boundary belongs to the
// later region. Instants before the first region get region 0, and those after the end get the
// last.
size_t CZonedIndex::RegionOf(std::int64_t t) const {
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), t) - m_starts.begin();
    return after > 0 ? static_cast<size_t>(after - 1) : 0;
}

// Z at `t`, which must lie in region `k`. In a run it is the sum of the dates before plus the part
// of `t`'s own date before `t`; the second at `t` itself is not counted.
std::int64_t CZonedIndex::z(std::int64_t t, size_t k) const {
    const Region& r = m_regions[k];
    if (!r.block) {
        const std::int64_t local = t + r.offset;
        const std::int64_t day = DayNumberOfEpochSeconds(local);
        const int second = SecondOfDayOfEpochSeconds(local);
        return r.zBase + m_floating.SecondsBefore(day) +
               std::llround(m_floating.SecondsOfDayWithin(day, 0.0, second));
    }
    std::vector<InstantInterval> intervals;
    BlockIntervals(r, intervals);
    std::int64_t sum = r.zBefore;
    // The intervals ascend, so the first one at or after `t` ends the sum. With `zBefore` 1000,
    // intervals [200, 300) and [400, 500) and `t` 450, the result is 1000 + 100 + 50 = 1150.
    for (const InstantInterval& i : intervals) {
        if (Seconds(i.start) >= t) {
            break;
        }
        sum += std::min(Seconds(i.end), t) - Seconds(i.start);
    }
    return sum;
}

std::int64_t CZonedIndex::WorkingSeconds(std::int64_t from, std::int64_t to) const {
    if (from >= to) {
        return 0;
    }
    return z(to, RegionOf(to)) - z(from, RegionOf(from));
}

// Tries the starting run first, then searches Z for the region where the work runs out. `seconds`
// must be positive, as the wall-clock index requires.
Found CZonedIndex::After(std::int64_t start, std::int64_t seconds) const {
    const size_t ka = RegionOf(start);
    const Region& first = m_regions[ka];
    // Mostly the work ends in the run it starts in: the wall-clock index says where, at once.
    if (!first.block && seconds <= zEnd(ka) - first.zBefore) {
        if (const std::optional<WorkMoment> end = m_floating.After(
                MomentOfLocal(start + first.offset), static_cast<double>(seconds))) {
            const std::int64_t local = LocalOfMoment(*end);
            // The test above compares with the whole run's work, though `start` may lie well
            // inside it, so the wall-clock answer can fall past the run, where this offset no
            // longer holds. 24:00 of the last date still belongs to the run.
            if (local <= EpochSecondsOf(first.lastDay + 1)) {
                return {Reach::found, local - first.offset};
            }
        }
    }
    const std::int64_t target = z(start, ka) + seconds;
    // If the table stops short of the calendar's last date, later dates might still hold the work,
    // so the answer is `beyond` rather than `none`.
    if (m_zEnd < target) {
        return {m_holdsLastDay ? Reach::none : Reach::beyond, 0};
    }
    // The region in which Z reaches the target: the one before the first later region whose Z
    // at its start is the target or more.
    const size_t k = static_cast<size_t>(
        std::lower_bound(m_zBefores.begin() + static_cast<std::ptrdiff_t>(ka) + 1, m_zBefores.end(),
                         target) -
        m_zBefores.begin() - 1);
    const Region& r = m_regions[k];
    const std::int64_t from = k == ka ? start : r.start;
    // In a later region the count restarts at its beginning. Its `zBefore` is below the target by
    // the search, so `left` stays positive.
    std::int64_t left = k == ka ? seconds : target - r.zBefore;
    if (!r.block) {
        const std::optional<WorkMoment> end =
            m_floating.After(MomentOfLocal(from + r.offset), static_cast<double>(left));
        if (!end) {
            return {Reach::none, 0};
        }
        return {Reach::found, LocalOfMoment(*end) - r.offset};
    }
    std::vector<InstantInterval> intervals;
    BlockIntervals(r, intervals);
    for (const InstantInterval& i : intervals) {
        const std::int64_t a = std::max(Seconds(i.start), from);
        if (Seconds(i.end) <= a) {
            continue;
        }
        // Equality counts as found: work that runs out exactly at an interval's end ends there,
        // not at the next interval's start.
        if (Seconds(i.end) - a >= left) {
            return {Reach::found, a + left};
        }
        left -= Seconds(i.end) - a;
    }
    return {Reach::none, 0};  // Z said it ends here: not reached
}

// The mirror of `After`: it walks back from `start` until `seconds` of work lie between, and gives
// the latest such instant.
Found CZonedIndex::Before(std::int64_t start, std::int64_t seconds) const {
    const size_t ka = RegionOf(start);
    const Region& last = m_regions[ka];
    if (!last.block && seconds <= zEnd(ka) - last.zBefore) {
        if (const std::optional<WorkMoment> begin = m_floating.Before(
                MomentOfLocal(start + last.offset), static_cast<double>(seconds))) {
            const std::int64_t local = LocalOfMoment(*begin);
            // Going back, the run's offset holds down to 00:00 of its first date; an earlier
            // answer needs the search below.
            if (local >= EpochSecondsOf(last.firstDay)) {
                return {Reach::found, local - last.offset};
            }
        }
    }
    const std::int64_t target = z(start, ka) - seconds;
    // Z is 0 at the first region's start, so a negative target means that too little work lies
    // before `start`.
    if (target < 0) {
        return {m_holdsFirstDay ? Reach::none : Reach::beyond, 0};
    }
    // The latest instant at which Z is still the target lies in the last region (up to the
    // start's) whose Z at its start is the target or less.
    const size_t k = static_cast<size_t>(
        std::upper_bound(m_zBefores.begin(),
                         m_zBefores.begin() + static_cast<std::ptrdiff_t>(ka) + 1, target) -
        m_zBefores.begin() - 1);
    const Region& r = m_regions[k];
    const std::int64_t to = k == ka ? start : regionEnd(k);
    // Counted back from the region's end: if Z there is 250 and the target 100, 150 seconds remain
    // to go back.
    std::int64_t left = k == ka ? seconds : zEnd(k) - target;
    if (!r.block) {
        const std::optional<WorkMoment> begin =
            m_floating.Before(MomentOfLocal(to + r.offset), static_cast<double>(left));
        if (!begin) {
            return {Reach::none, 0};
        }
        return {Reach::found, LocalOfMoment(*begin) - r.offset};
    }
    std::vector<InstantInterval> intervals;
    BlockIntervals(r, intervals);
    for (auto i = intervals.rbegin(); i != intervals.rend(); ++i) {
        // Work after `to` does not count, so the interval is cut there; one that starts at or
        // after `to` is skipped.
        const std::int64_t b = std::min(Seconds(i->end), to);
        if (b <= Seconds(i->start)) {
            continue;
        }
        if (b - Seconds(i->start) >= left) {
            return {Reach::found, b - left};
        }
        left -= b - Seconds(i->start);
    }
    return {Reach::none, 0};
}

// Intervals are half-open: the instant at which work starts is working, the one at which it ends
// is not.
bool CZonedIndex::IsWorking(std::int64_t t) const {
    const Region& r = m_regions[RegionOf(t)];
    if (!r.block) {
        return m_floating.IsWorking(MomentOfLocal(t + r.offset));
    }
    std::vector<InstantInterval> intervals;
    BlockIntervals(r, intervals);
    return std::any_of(intervals.begin(), intervals.end(), [t](const InstantInterval& i) {
        return Seconds(i.start) <= t && t < Seconds(i.end);
    });
}

}  // namespace worktime

// Looks first at the last entry without a lock, then in the map under a shared lock, and builds
// under an exclusive one. An entry is valid only for the wall-clock index it was built on,
// compared by address.
const worktime::CZonedIndex* CZonedIndexes::Get(int id, const CWorkingTimeIndex& floating,
                                                const CCalendar& set, bool wholeRange) {
    if (!wholeRange) {
        if (const Entry* last = m_last.load(std::memory_order_acquire);
            last != nullptr && last->id == id && last->floating == &floating) {
            // `m_last` is set only once an entry's common index exists, so this is not null.
            // Whole-range requests skip the shortcut because it returns just that index.
            return last->common.get();
        }
    }
    {
        std::shared_lock<std::shared_mutex> reading(m_mutex);
        auto found = m_indexes.find(id);
        if (found != m_indexes.end() && found->second.floating == &floating) {
            const Entry& entry = found->second;
            if (const auto& index = wholeRange ? entry.whole : entry.common) {
                if (!wholeRange) {
                    // The pointer stays good as other calendars are added: growth of an
                    // `unordered_map` does not move its elements.
                    m_last.store(&entry, std::memory_order_release);
                }
                return index.get();
            }
        }
    }
    std::unique_lock<std::shared_mutex> building(m_mutex);
    Entry& entry = m_indexes[id];
    if (entry.floating != &floating) {
        // The shortcut may point at this very entry, so it is cleared before the entry's indexes
        // are destroyed.
        m_last.store(nullptr, std::memory_order_release);
        entry = Entry{id, &floating, nullptr, nullptr};
    }
    const std::shared_ptr<const zone::TimeZone> zone = set.GetCalendarTimeZone(id);
    // A floating calendar's one table covers the whole range already.
    auto& index = wholeRange && zone != nullptr ? entry.whole : entry.common;
    // Another thread may have built the index between the release of the shared lock and the
    // taking of this one, so the slot is tested again.
    if (!index) {
        std::shared_ptr<const zone::ZoneTable> table =
            zone == nullptr ? worktime::FloatingTable()
            : wholeRange
                ? worktime::WholeRangeTable(*zone)
                : zone->Table(zone::TimeZone::kCommonFirstYear, zone::TimeZone::kCommonLastYear);
        index = std::make_unique<const worktime::CZonedIndex>(floating, std::move(table));
    }
    if (!wholeRange) {
        m_last.store(&entry, std::memory_order_release);
    }
    return index.get();
}

// Destroys the calendar's indexes, so pointers that `Get` returned for it must no longer be used.
// The shortcut goes first, as it may point into the erased entry; an id without an entry is
// ignored.
void CZonedIndexes::MarkChanged(int id) {
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_last.store(nullptr, std::memory_order_release);
    m_indexes.erase(id);
}

void CZonedIndexes::MarkAllChanged() {
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_last.store(nullptr, std::memory_order_release);
    m_indexes.clear();
}

}  // namespace workcal

// The index behind the scheduling queries and the working-interval walk (internal to the
// library; not installed): one calendar's working time as whole seconds of each date, with
// running sums that answer "how much working time lies in these whole dates" and "where does
// this much working time run out" without stepping through the dates, and its shift lists split
// once for the walk.
//
// Each distinct shift list of the calendar (its weekdays' and its exceptions', compared time by
// time) is split once and kept once. The working time of a date is the union of its shifts'
// seconds, [start, end) with 24:00 for a shift that ends at midnight, exactly as the walk builds
// them (service/IntervalWalk.h); on 31 December 9999 a shift that ends at midnight ends in a year
// that does not exist and counts nothing, as in the walk. F(d), the working seconds of all dates
// before date d from the start of the range, is
//     P(d) + (the sum, over the entries before d, of entry total - weekday total),
// where P counts whole weeks of the weekly totals plus a part of a week, and the entries are the
// dates whose exception gives a list other than their weekday's, plus the first and last dates of
// the range; F never falls, so a binary search over the entries and a little arithmetic on weeks
// find where it reaches a value. An exception with its weekday's very list changes nothing and is
// no entry.
//
// An index never changes once built, so any number of threads may read it. CWorkingTimeIndexes
// keeps one per calendar id and builds a missing one under a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "model/SingleCalendar.h"
#include "platform/OleDateTime.h"
#include "service/Calendar.h"
#include "service/IntervalPlacement.h"
#include "service/SplitShift.h"

namespace workcal {

// A moment as a date and the seconds since its 00:00 on the continuous day scale.
struct WorkMoment {
    std::int64_t day;
    double second;  // [0, 86400)
};

// A distinct list's shifts, split.
struct SplitList {
    const worktime::SplitShift* shifts;
    int count;
};

class CWorkingTimeIndex {
public:
    explicit CWorkingTimeIndex(const CSingleCalendar& calendar);
    CWorkingTimeIndex(const CWorkingTimeIndex&) = delete;
    CWorkingTimeIndex& operator=(const CWorkingTimeIndex&) = delete;

    // The seconds that GetCalendarTimeList's intervals for from..to cover.
    double CoveredSeconds(const COleDateTime& from, const COleDateTime& to) const;
    // The moment by which `seconds` (> 0) of working time have passed since `start`, forwards
    // or backwards; nothing when the range ends first.
    std::optional<WorkMoment> After(WorkMoment start, double seconds) const;
    std::optional<WorkMoment> Before(WorkMoment start, double seconds) const;
    std::optional<WorkMoment> Next(WorkMoment t) const;
    std::optional<WorkMoment> Previous(WorkMoment t) const;
    bool IsWorking(WorkMoment t) const;

    // --- What the walk reads ---
    // The distinct list of weekday k (0 = Sunday).
    int WeekdayList(int weekday) const { return m_weekdayList[weekday]; }
    SplitList ListShifts(int id) const {
        const DistinctList& list = m_lists[static_cast<size_t>(id)];
        return {m_split.data() + list.first, list.count};
    }
    // The intervals of distinct list `id` on a date that nothing cuts.
    worktime::DayIntervals ListIntervals(int id) const {
        const DistinctList& list = m_lists[static_cast<size_t>(id)];
        return {m_intervals.data() + list.firstInterval, list.intervals};
    }
    // The entries' dates, ascending, and each one's list.
    const std::vector<std::int64_t>& EntryDays() const { return m_days; }
    int EntryList(size_t entry) const { return m_entryLists[entry]; }
    // The list of date `day` of weekday `weekday`: its entry's, else its weekday's. `entry` is
    // the first entry not before `day`, and passes it when it is that date's, so that a walk
    // that asks for each date in order, from the entry that lower_bound finds for its first,
    // reads each entry once.
    int ListOf(std::int64_t day, int weekday, size_t& entry) const {
        if (entry < m_days.size() && m_days[entry] == day) {
            return m_entryLists[entry++];
        }
        return m_weekdayList[weekday];
    }

    // --- What the instant queries read (service/ZonedIndex.h) ---
    struct Span {
        int start;  // seconds of the day, [start, end), 0 <= start < end <= 86400
        int end;
    };
    // A date's working time: ascending, disjoint spans that do not touch.
    struct DaySpans {
        const Span* spans;
        int count;
    };
    DaySpans WeekdaySpans(int weekday) const { return spansOf(m_week[weekday]); }
    DaySpans EntrySpans(size_t entry) const { return spansOf(m_profiles[entry]); }
    DaySpans SpansOfDay(std::int64_t day) const { return spansOf(profileOfDay(day)); }
    // The working seconds of the dates before `day` (up to the day after the range), counted
    // from the start of the range: F above.
    std::int64_t SecondsBefore(std::int64_t day) const { return before(day); }
    // The working seconds of `day` that lie in [lo, hi) (seconds of the day).
    double SecondsOfDayWithin(std::int64_t day, double lo, double hi) const {
        return secondsWithin(day, lo, hi);
    }

private:
    struct Profile {
        int first = 0;  // into m_spans: ascending, disjoint, not touching
        int count = 0;
        std::int64_t total = 0;  // seconds
    };
    struct DistinctList {
        int first;  // into m_split
        int count;
        int firstInterval;  // into m_intervals
        int intervals;
        Profile profile;
    };
    class ListTable;

    Profile profileOf(SplitList shifts, bool lastDayOfRange);
    DaySpans spansOf(const Profile& p) const { return {m_spans.data() + p.first, p.count}; }
    const Profile& profileOfDay(std::int64_t day) const;
    int weekdayOf(std::int64_t day) const { return static_cast<int>((day - m_sunday) % 7); }
    std::int64_t weekly(std::int64_t day) const;  // P(day)
    std::int64_t before(std::int64_t day) const;  // F(day)
    // The smallest day d >= lo (up to the day after the range) with F(d) >= target.
    std::optional<std::int64_t> firstDayReaching(std::int64_t lo, std::int64_t target) const;
    std::optional<std::int64_t> weeklyReaching(std::int64_t lo, std::int64_t hi,
                                               std::int64_t target) const;
    // The seconds of `day` that lie in [lo, hi).
    double secondsWithin(std::int64_t day, double lo, double hi) const;

    std::int64_t m_sunday;  // a Sunday before the range: weeks count from it
    std::vector<worktime::SplitShift> m_split;
    std::vector<worktime::DayInterval> m_intervals;
    std::vector<DistinctList> m_lists;
    int m_weekdayList[7];
    std::vector<Span> m_spans;
    Profile m_week[7];                        // index 0 = Sunday
    std::int64_t m_weekPrefix[8];             // the totals of weekdays 0 .. k-1
    std::vector<std::int64_t> m_days;         // the entries' dates, ascending
    std::vector<Profile> m_profiles;          // the entries' working time
    std::vector<int> m_entryLists;            // the entries' distinct lists
    std::vector<std::int64_t> m_deltaPrefix;  // sums of entry total - weekday total, before i
};

// The index of every calendar of a set that has been asked about, by id. A null index stands
// for an id that names no calendar.
class CWorkingTimeIndexes {
public:
    // The index of calendar `id` of `set`, built first if missing; null when `set` has no live
    // calendar of that id. The set is read only to build.
    const CWorkingTimeIndex* Get(int id, const CCalendar& set);
    void MarkChanged(int id);
    void MarkAllChanged();
    // Counts the changes marked so far.
    std::uint64_t Revision() const { return m_revision.load(std::memory_order_acquire); }

private:
    struct Entry {
        int id;
        std::unique_ptr<const CWorkingTimeIndex> index;
    };
    std::shared_mutex m_mutex;
    std::unordered_map<int, std::unique_ptr<const Entry>> m_indexes;
    // The entry found last, for the next query, which mostly asks about the same calendar: read
    // without the lock (entries go only when the set changes, which no query overlaps).
    std::atomic<const Entry*> m_last{nullptr};
    std::atomic<std::uint64_t> m_revision{0};
};

// The moment of a valid date on the continuous scale, within a millisecond of a whole second
// taken as that second; nothing outside the range of dates.
std::optional<WorkMoment> WorkMomentOf(const COleDateTime& t);
// Back to a date; invalid outside the range of dates.
COleDateTime DateOf(const WorkMoment& m);

}  // namespace workcal

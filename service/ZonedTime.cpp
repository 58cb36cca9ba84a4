// The scheduling queries in instants: each asks the calendar's instant index over the common
// years of its zone, and the one over the whole range of dates when the instants it needs lie
// outside them (service/ZonedIndex.h).
#include <algorithm>

#include "platform/EpochSeconds.h"
#include "service/Calendar.h"
#include "service/WorkingTimeIndex.h"
#include "service/ZonedIndex.h"

namespace workcal {

namespace {

using std::chrono::seconds;
using std::chrono::sys_seconds;
using worktime::CZonedIndex;
using worktime::Found;
using worktime::Reach;

std::int64_t Count(sys_seconds t) {
    return t.time_since_epoch().count();
}

sys_seconds Instant(std::int64_t t) {
    return sys_seconds{seconds{t}};
}

// For an id that names no calendar every instant of the range works, as if its zone were UTC.
bool InRange(std::int64_t t) {
    // The upper bound lets in kLastEpochSecond + 1 because that instant can be the exclusive end
    // of a period. A question about a single second has to rule it out itself, as IsWorkingMoment
    // does.
    return t >= kFirstEpochSecond && t <= kLastEpochSecond + 1;
}

bool Inside(const CZonedIndex& index, std::int64_t t) {
    return t >= index.CoveredFrom() && t < index.CoveredTo();
}

// A query's way to the calendar's instant indexes: the common years' while they cover the
// instants it needs, else the whole range's. Unknown for an id that names no calendar.
class CZonedQuery {
public:
    CZonedQuery(const CCalendar& set, const CWorkingTimeIndex* floating, CZonedIndexes& indexes,
                int id)
        : m_set(set), m_floating(floating), m_indexes(indexes), m_id(id) {}

    // Must be tested before Common, Whole, For or Find is called: those dereference m_floating,
    // which is null for an id that names no calendar.
    bool Known() const { return m_floating != nullptr; }
    const CZonedIndex& Common() {
        if (m_common == nullptr) {
            m_common = m_indexes.Get(m_id, *m_floating, m_set, false);
        }
        return *m_common;
    }
    const CZonedIndex& Whole() { return *m_indexes.Get(m_id, *m_floating, m_set, true); }
    // The index for these instants: the common years' when it covers them.
    const CZonedIndex& For(std::int64_t first, std::int64_t last) {
        const CZonedIndex& common = Common();
        // A side also counts as covered when the common index holds the outermost date there,
        // since a wider table would add nothing. The index returned may therefore not contain the
        // instants given, and callers still have to check before they ask it anything that
        // requires covered instants.
        const bool covered = (first >= common.CoveredFrom() || common.HoldsFirstDay()) &&
                             (last < common.CoveredTo() || common.HoldsLastDay());
        return covered ? common : Whole();
    }
    // A search: in the common years first, in the whole range when it runs beyond them.
    template <typename Search>
    Found Find(std::int64_t start, Search search) {
        const CZonedIndex& index = For(start, start);
        // After, Before and IsWorking require a covered instant, so a start that even the chosen
        // index does not hold ends here as none.
        if (!Inside(index, start)) {
            return {Reach::none, 0};
        }
        Found found = search(index);
        // Only beyond leads to a second search; none is final. The search starts over from the
        // same instant on the wider index, so the callable must carry nothing over from its first
        // run.
        if (found.reach == Reach::beyond) {
            found = search(Whole());
        }
        return found;
    }

private:
    const CCalendar& m_set;
    const CWorkingTimeIndex* m_floating;
    CZonedIndexes& m_indexes;
    int m_id;
    const CZonedIndex* m_common = nullptr;
};

}  // namespace

seconds CCalendar::GetWorkingTime(int calendarId, sys_seconds from, sys_seconds to) const {
    const std::int64_t a = Count(from);
    const std::int64_t b = Count(to);
    CZonedQuery query(*this, m_workingTime->Get(calendarId, *this), *m_zonedTime, calendarId);
    if (!query.Known()) {
        return seconds{InRange(a) && InRange(b) && a < b ? b - a : 0};
    }
    const CZonedIndex& index = query.For(a, b);
    // The end is inclusive here, unlike in Inside, because a period may end exactly at
    // CoveredTo().
    auto within = [&index](std::int64_t t) {
        return t >= index.CoveredFrom() && t <= index.CoveredTo();
    };
    // A period with either end outside counts as zero; it is not cut to the covered part, as
    // WalkWorkingIntervals would do.
    if (!within(a) || !within(b)) {
        return seconds{0};
    }
    return seconds{index.WorkingSeconds(a, b)};
}

std::optional<sys_seconds> CCalendar::AddWorkingTime(int calendarId, sys_seconds start,
                                                     seconds work) const {
    const std::int64_t s = Count(start);
    const std::int64_t w = work.count();
    CZonedQuery query(*this, m_workingTime->Get(calendarId, *this), *m_zonedTime, calendarId);
    if (!query.Known()) {
        if (!InRange(s) || !InRange(s + w)) {
            return std::nullopt;
        }
        return Instant(s + w);
    }
    const Found found = query.Find(s, [s, w](const CZonedIndex& index) -> Found {
        // Zero work returns the start unchanged, even when it is not a working moment; After and
        // Before take only positive amounts.
        if (w == 0) {
            return {Reach::found, s};
        }
        // The sign picks the direction and the length is passed on as positive: a work of -3600
        // becomes Before(s, 3600).
        return w > 0 ? index.After(s, w) : index.Before(s, -w);
    });
    if (found.reach != Reach::found) {
        return std::nullopt;
    }
    return Instant(found.instant);
}

std::optional<sys_seconds> CCalendar::NextWorkingMoment(int calendarId, sys_seconds t) const {
    const std::int64_t at = Count(t);
    CZonedQuery query(*this, m_workingTime->Get(calendarId, *this), *m_zonedTime, calendarId);
    if (!query.Known()) {
        return InRange(at) ? std::optional<sys_seconds>(t) : std::nullopt;
    }
    // Where the next second of work ends, less that second: intervals are whole seconds.
    const Found found = query.Find(at, [at](const CZonedIndex& index) -> Found {
        if (index.IsWorking(at)) {
            return {Reach::found, at};
        }
        // Asked at 07:00 with work from 08:00, the next working second ends at 08:00:01, and one
        // second less gives 08:00:00. When nothing was found the instant is shifted too, but
        // nobody reads it.
        Found end = index.After(at, 1);
        end.instant -= 1;
        return end;
    });
    return found.reach == Reach::found ? std::optional<sys_seconds>(Instant(found.instant))
                                       : std::nullopt;
}

std::optional<sys_seconds> CCalendar::PreviousWorkingMoment(int calendarId, sys_seconds t) const {
    const std::int64_t at = Count(t);
    CZonedQuery query(*this, m_workingTime->Get(calendarId, *this), *m_zonedTime, calendarId);
    if (!query.Known()) {
        return InRange(at) ? std::optional<sys_seconds>(t) : std::nullopt;
    }
    const Found found = query.Find(at, [at](const CZonedIndex& index) -> Found {
        // An interval's end counts as a previous working moment, so the second before is tested:
        // with work until 17:00, asking at 17:00 returns 17:00. The first condition keeps at - 1
        // within the covered instants.
        if (at > index.CoveredFrom() && index.IsWorking(at - 1)) {
            return {Reach::found, at};
        }
        // Going back one working second gives the start of that second. Asked at 20:00 after work
        // until 17:00, it is 16:59:59, and adding one gives the interval's end, 17:00:00.
        Found begin = index.Before(at, 1);
        begin.instant += 1;
        return begin;
    });
    return found.reach == Reach::found ? std::optional<sys_seconds>(Instant(found.instant))
                                       : std::nullopt;
}

bool CCalendar::IsWorkingMoment(int calendarId, sys_seconds t) const {
    const std::int64_t at = Count(t);
    CZonedQuery query(*this, m_workingTime->Get(calendarId, *this), *m_zonedTime, calendarId);
    if (!query.Known()) {
        return InRange(at) && at <= kLastEpochSecond;
    }
    const CZonedIndex& index = query.For(at, at);
    // The order matters: IsWorking may be asked only once Inside has confirmed the instant.
    return Inside(index, at) && index.IsWorking(at);
}

bool CCalendar::WalkWorkingIntervals(int calendarId, sys_seconds from, sys_seconds to,
                                     CInstantSink& sink) const {
    CZonedQuery query(*this, m_workingTime->Get(calendarId, *this), *m_zonedTime, calendarId);
    if (!query.Known()) {
        return false;
    }
    const std::int64_t a = Count(from);
    const std::int64_t b = Count(to);
    // An empty or reversed period gives the sink nothing but still returns true, as the result
    // only tells whether the id names a calendar.
    if (a < b) {
        std::optional<std::int64_t> lastEnd;
        // The end is exclusive, so b - 1 is the last instant needed; a period ending exactly at
        // the common index's end is still answered by it. With lastEnd empty, the first interval
        // is added and never extends another.
        query.For(a, b - 1).Walk(a, b, sink, lastEnd);
    }
    return true;
}

namespace {

// Fills the vector afresh from its first element on, growing it geometrically; cut to the
// intervals written when done.
class InstantVectorSink final : public CInstantSink {
public:
    explicit InstantVectorSink(std::vector<InstantInterval>& intervals) : m_intervals(intervals) {}
    // Until the sink is destroyed the vector may hold spare elements past m_used, so its contents
    // are right only after that.
    ~InstantVectorSink() override { m_intervals.resize(m_used); }
    InstantVectorSink(const InstantVectorSink&) = delete;
    InstantVectorSink& operator=(const InstantVectorSink&) = delete;

    void Add(sys_seconds start, sys_seconds end) override { *room(1) = {start, end}, ++m_used; }
    // Needs an interval already written, or the index would wrap around. The walk keeps to this by
    // extending only after it has given one.
    void Extend(sys_seconds end) override { m_intervals[m_used - 1].end = end; }
    void AddRun(const InstantRun& run) override {
        const auto n = static_cast<size_t>(run.weeks) * static_cast<size_t>(run.count);
        // Room for the whole run is taken at once, so the pointer stays valid throughout the
        // loops: 3 weeks of 5 spans fill 15 slots.
        InstantInterval* slot = room(n);
        for (std::int64_t w = 0; w < run.weeks; ++w) {
            const sys_seconds origin = run.origin + seconds{w * InstantRun::kWeek};
            for (int i = 0; i < run.count; ++i, ++slot) {
                *slot = {origin + seconds{run.spans[i].start}, origin + seconds{run.spans[i].end}};
            }
        }
        m_used += n;
    }

private:
    InstantInterval* room(size_t n) {
        // m_used never exceeds the size, so the subtraction cannot wrap. An empty vector asked for
        // one slot grows to 64 elements, and a full one of 64 to 128. Growing may move the
        // elements, so a pointer from an earlier call must not be kept.
        if (m_intervals.size() - m_used < n) {
            m_intervals.resize(std::max({m_used + n, 2 * m_intervals.size(), size_t{64}}));
        }
        return m_intervals.data() + m_used;
    }

    std::vector<InstantInterval>& m_intervals;
    // Elements from this index on are spare, including any the caller's vector held at the start,
    // and get overwritten.
    size_t m_used = 0;
};

}  // namespace

void CCalendar::GetWorkingIntervals(int calendarId, sys_seconds from, sys_seconds to,
                                    std::vector<InstantInterval>& intervals) const {
    bool known = false;
    {
        // The inner scope makes the sink's destructor cut the vector to length before the code
        // below touches it.
        InstantVectorSink sink(intervals);
        known = WalkWorkingIntervals(calendarId, from, to, sink);
    }
    if (!known) {
        intervals.clear();
        // For an unknown id the period is cut to the range and given as one interval, whereas
        // GetWorkingTime returns zero when an end lies outside.
        const std::int64_t a = std::max(Count(from), kFirstEpochSecond);
        const std::int64_t b = std::min(Count(to), kLastEpochSecond + 1);
        if (a < b) {
            intervals.push_back({Instant(a), Instant(b)});
        }
    }
}

}  // namespace workcal

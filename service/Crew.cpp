// The crew's queries: its intervals from a sweep of its calendars' walks, its sums and searches
// from the stretch of its working time that it keeps (service/CrewTimeline.h).
#include "service/Crew.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <string>

#include "platform/EpochSeconds.h"
#include "service/CrewSources.h"
#include "service/CrewSweep.h"
#include "service/CrewTimeline.h"
#include "service/IntervalPlacement.h"
#include "service/SplitShift.h"
#include "service/WorkingIntervalSink.h"
#include "service/WorkingTimeIndex.h"

namespace workcal {

using worktime::crew::CCommonSweep;
using worktime::crew::CCrewTimeline;
using worktime::crew::CFloatingSource;
using worktime::crew::Lane;
using worktime::crew::Piece;
using worktime::crew::Seconds;
using worktime::crew::Span;

namespace {

// The first stretch a query keeps: four weeks.
constexpr Seconds kFirstKeptStretch = 28 * 86400;

// The crew's line: the wall clock of the years 100 to 9999, or the instants at which some zone's
// clocks show them (UTC offsets lie within a day).
struct Line {
    Seconds first;
    Seconds last;
};
Line LineOf(bool zoned) {
    return zoned ? Line{kFirstEpochSecond - 86400, kLastEpochSecond + 86400}
                 : Line{kFirstEpochSecond, kLastEpochSecond};
}

COleDateTime Invalid() {
    COleDateTime t;
    t.SetStatus(COleDateTime::invalid);
    return t;
}

// A moment of the line as the scheduling queries give dates (DateOf of its date and second).
COleDateTime AnswerOf(const std::optional<Seconds>& s) {
    if (!s) {
        return Invalid();
    }
    return DateOf(WorkMoment{DayNumberOfEpochSeconds(*s),
                             static_cast<double>(SecondOfDayOfEpochSeconds(*s))});
}

// A moment of the line as the walk builds an interval's moment: its date's fields summed
// (MomentOf). On the dates of one binade of day counts that sum is the date plus an offset that
// depends on the time of day only (service/IntervalPlacement.h), so the offsets of the few times
// a crew's intervals begin and end at are kept.
class MomentMaker {
public:
    MomentMaker() { std::fill(std::begin(m_second), std::end(m_second), -1); }

    IntervalMoment Of(Seconds s) {
        const std::int64_t days = FloorDivide(s, kSecondsPerDay);
        const auto second = static_cast<int>(s - days * kSecondsPerDay);
        const std::int64_t day = days + kUnixEpochDayNumber;
        if (day == 0) {
            return {worktime::MomentOf(0, worktime::TimePartsOf(second)), day, second};
        }
        if (day < m_class.first || day > m_class.last) {
            m_class = worktime::ClassOf(day);
        }
        const std::int64_t anchor = m_class.anchor;
        const auto slot = static_cast<unsigned>((static_cast<std::uint64_t>(second) * 2654435761u ^
                                                 static_cast<std::uint64_t>(anchor) * 40503u) %
                                                kSlots);
        if (m_second[slot] != second || m_anchor[slot] != anchor) {
            m_second[slot] = second;
            m_anchor[slot] = anchor;
            m_offset[slot] = worktime::MomentOf(anchor, worktime::TimePartsOf(second)) -
                             static_cast<double>(anchor);
        }
        return {static_cast<double>(day) + m_offset[slot], day, second};
    }

private:
    static constexpr unsigned kSlots = 256;
    worktime::DayClass m_class{1, 0, 0};  // of the last day met; none at first
    int m_second[kSlots];
    std::int64_t m_anchor[kSlots] = {};
    double m_offset[kSlots] = {};
};

// The walk's sources for the crew's calendars.
struct Sources {
    Sources(const CCalendar& set, const std::vector<int>& ids, bool zoned) {
        for (const int id : ids) {
            if (zoned) {
                owned.push_back(std::make_unique<worktime::crew::CInstantSource>(set, id));
            } else {
                owned.push_back(std::make_unique<CFloatingSource>(set, id));
            }
            pointers.push_back(owned.back().get());
        }
    }
    std::vector<std::unique_ptr<worktime::crew::CSource>> owned;
    std::vector<worktime::crew::CSource*> pointers;
};

// Gives the spans of the sweep's pieces as intervals, touching ones joined.
template <typename GiveInterval>
void ForEachInterval(CCommonSweep& sweep, GiveInterval give) {
    Lane chunk;
    bool pending = false;
    Span last{0, 0};
    auto take = [&](Seconds start, Seconds end) {
        if (pending && last.end == start) {
            last.end = end;
            return;
        }
        if (pending) {
            give(last.start, last.end);
        }
        last = {start, end};
        pending = true;
    };
    while (sweep.NextChunk(chunk)) {
        for (const Piece& piece : chunk.pieces) {
            const Span* spans = chunk.spans.data() + piece.first;
            const Seconds periods = piece.Periodic() ? piece.Periods() : 1;
            for (Seconds p = 0; p < periods; ++p) {
                const Seconds shift = p * piece.period;
                for (std::uint32_t i = 0; i < piece.count; ++i) {
                    take(spans[i].start + shift, spans[i].end + shift);
                }
            }
        }
    }
    if (pending) {
        give(last.start, last.end);
    }
}

}  // namespace

// The crew's working time kept for its queries: one stretch of it, grown as queries ask
// further, dropped when the set changes.
class CCrew::CKeptTime {
public:
    using Timeline = std::shared_ptr<const CCrewTimeline>;

    CKeptTime(const CCalendar& set, std::vector<int> ids, int atLeast, bool zoned)
        : m_set(set),
          m_ids(std::move(ids)),
          m_atLeast(atLeast),
          m_zoned(zoned),
          m_line(LineOf(zoned)) {}

    // A kept stretch that holds [a, b] (within the line), and at least kFirstKeptStretch after a
    // (`later`) or before b.
    Timeline Holding(Seconds a, Seconds b, bool later = true) {
        std::lock_guard<std::mutex> lock(m_mutex);
        current();
        if (m_kept && m_kept->Begin() <= a && b <= m_kept->End()) {
            return m_kept;
        }
        Seconds from = later ? a : std::max(m_line.first, std::min(a, b - kFirstKeptStretch));
        Seconds to = later ? std::min(m_line.last, std::max(b, a + kFirstKeptStretch)) : b;
        if (m_kept) {
            const Seconds width = m_kept->End() - m_kept->Begin();
            if (a <= m_kept->End() + width && b >= m_kept->Begin() - width) {
                // Near what is kept: grow it. Far from it: start afresh there.
                from = std::min(from, m_kept->Begin());
                to = std::max(to, m_kept->End());
                m_kept = grown(m_kept, from, to);
                return m_kept;
            }
        }
        m_kept = swept(from, to);
        return m_kept;
    }

    // A kept stretch that reaches further than `seen` in one direction (twice as far, up to the
    // line's end); null when `seen` reaches that end already.
    Timeline Longer(const Timeline& seen, bool later) {
        std::lock_guard<std::mutex> lock(m_mutex);
        current();
        if (later ? seen->End() == m_line.last : seen->Begin() == m_line.first) {
            return nullptr;
        }
        const Timeline base =
            m_kept && m_kept->Begin() <= seen->Begin() && seen->End() <= m_kept->End() ? m_kept
                                                                                       : seen;
        if (later ? base->End() > seen->End() : base->Begin() < seen->Begin()) {
            return base;  // another query grew it meanwhile
        }
        const Seconds width = std::max(base->End() - base->Begin(), kFirstKeptStretch);
        const Seconds from = later ? base->Begin() : std::max(m_line.first, base->Begin() - width);
        const Seconds to = later ? std::min(m_line.last, base->End() + width) : base->End();
        m_kept = grown(base, from, to);
        return m_kept;
    }

private:
    // Drops what was kept when the set's calendars may have changed since.
    void current() {
        const std::uint64_t revision = m_set.WorkingTimeRevision();
        if (revision != m_revision) {
            m_kept.reset();
            m_revision = revision;
        }
    }

    // `kept` (or nothing) swept further, to [from, to] (which holds it).
    Timeline grown(const Timeline& kept, Seconds from, Seconds to) const {
        if (!kept) {
            return swept(from, to);
        }
        auto result = std::make_shared<CCrewTimeline>(from);
        if (from < kept->Begin()) {
            result->Append(*swept(from, kept->Begin()));
        }
        result->Append(*kept);
        if (kept->End() < to) {
            result->Append(*swept(kept->End(), to));
        }
        return result;
    }

    std::shared_ptr<CCrewTimeline> swept(Seconds from, Seconds to) const {
        auto timeline = std::make_shared<CCrewTimeline>(from);
        Sources sources(m_set, m_ids, m_zoned);
        CCommonSweep sweep(sources.pointers, m_atLeast, from, to);
        Lane chunk;
        while (sweep.NextChunk(chunk)) {
            timeline->Append(chunk);
        }
        return timeline;
    }

    const CCalendar& m_set;
    const std::vector<int> m_ids;
    const int m_atLeast;
    const bool m_zoned;
    const Line m_line;
    std::mutex m_mutex;
    Timeline m_kept;
    std::uint64_t m_revision = 0;
};

CCrew::CCrew(const CCalendar& set, std::vector<int> ids, int atLeast)
    : m_set(&set), m_ids(std::move(ids)), m_atLeast(atLeast) {
    std::set<int> named;
    if (m_ids.empty()) {
        m_problem = CrewProblem::noCalendar;
    }
    for (const int id : m_ids) {
        if (m_problem != CrewProblem::none) {
            break;
        }
        if (set.FindCalendar(id) == nullptr) {
            m_problem = CrewProblem::unknownCalendar;
            m_problemCalendar = id;
        } else if (!named.insert(id).second) {
            m_problem = CrewProblem::calendarTwice;
            m_problemCalendar = id;
        }
    }
    if (m_problem == CrewProblem::none) {
        // All with a time zone (whichever), or none.
        m_zone = set.GetCalendarTimeZone(m_ids[0]);
        for (const int id : m_ids) {
            if ((set.GetCalendarTimeZone(id) != nullptr) != (m_zone != nullptr)) {
                m_problem = CrewProblem::floatingAndZoned;
                m_problemCalendar = id;
                break;
            }
        }
    }
    if (m_problem == CrewProblem::none &&
        (m_atLeast < 1 || static_cast<size_t>(m_atLeast) > m_ids.size())) {
        m_problem = CrewProblem::atLeastOutOfRange;
    }
    m_kept = std::make_unique<CKeptTime>(set, m_ids, m_atLeast, m_zone != nullptr);
}

CCrew::CCrew(const CCalendar& set, std::vector<int> ids)
    : CCrew(set, ids, static_cast<int>(ids.size())) {}

CCrew::CCrew(CCrew&&) noexcept = default;
CCrew& CCrew::operator=(CCrew&&) noexcept = default;
CCrew::~CCrew() = default;

CString CCrew::ProblemText() const {
    std::string text;
    switch (m_problem) {
        case CrewProblem::none:
            break;
        case CrewProblem::noCalendar:
            text = "A crew needs at least one calendar.";
            break;
        case CrewProblem::unknownCalendar:
            text = "No calendar has the id " + std::to_string(m_problemCalendar) + ".";
            break;
        case CrewProblem::calendarTwice:
            text = "Calendar " + std::to_string(m_problemCalendar) + " is named twice in the crew.";
            break;
        case CrewProblem::floatingAndZoned: {
            const int zoned = m_zone != nullptr ? m_ids[0] : m_problemCalendar;
            const int floating = m_zone != nullptr ? m_problemCalendar : m_ids[0];
            text = "Calendar " + std::to_string(zoned) + " has a time zone (" +
                   m_set->GetCalendarTimeZoneName(zoned) + ") and calendar " +
                   std::to_string(floating) +
                   " has none: a crew's calendars all have time zones, which combine in "
                   "instants, or none has, and they combine in wall-clock time; a floating "
                   "calendar's times are no instants.";
            break;
        }
        case CrewProblem::atLeastOutOfRange:
            text = "Of a crew of " + std::to_string(m_ids.size()) + " calendar" +
                   (m_ids.size() == 1 ? "" : "s") + ", at least 1 to " +
                   std::to_string(m_ids.size()) + " can be asked to work, not " +
                   std::to_string(m_atLeast) + ".";
            break;
    }
    return CStringFromUtf8(text);
}

// --- Seconds ---

bool CCrew::WalkIntervals(std::int64_t from, std::int64_t to, CCrewIntervalSink& sink) const {
    if (!IsValid()) {
        return false;
    }
    const Line line = LineOf(m_zone != nullptr);
    from = std::max(from, line.first);
    to = std::min(to, line.last);
    if (from >= to) {
        return true;
    }
    Sources sources(*m_set, m_ids, m_zone != nullptr);
    CCommonSweep sweep(sources.pointers, m_atLeast, from, to);
    ForEachInterval(sweep, [&sink](Seconds start, Seconds end) { sink.Add(start, end); });
    return true;
}

void CCrew::GetIntervals(std::int64_t from, std::int64_t to, std::vector<CrewInterval>& out) const {
    struct Collect final : CCrewIntervalSink {
        explicit Collect(std::vector<CrewInterval>& intervals) : out(intervals) {}
        void Add(std::int64_t start, std::int64_t end) override { out.push_back({start, end}); }
        std::vector<CrewInterval>& out;
    };
    out.clear();
    Collect collect(out);
    WalkIntervals(from, to, collect);
}

std::int64_t CCrew::WorkingSeconds(std::int64_t from, std::int64_t to) const {
    const Line line = LineOf(m_zone != nullptr);
    from = std::max(from, line.first);
    to = std::min(to, line.last);
    if (!IsValid() || from >= to) {
        return 0;
    }
    const auto kept = m_kept->Holding(from, to);
    return kept->Before(to) - kept->Before(from);
}

std::optional<std::int64_t> CCrew::AddWorkingSeconds(std::int64_t start, std::int64_t work) const {
    const Line line = LineOf(m_zone != nullptr);
    if (!IsValid() || start < line.first || start > line.last) {
        return std::nullopt;
    }
    if (work == 0) {
        return start;
    }
    const bool later = work > 0;
    auto kept = m_kept->Holding(start, start, later);
    for (;;) {
        const auto found = later ? kept->After(start, work) : kept->Back(start, -work);
        if (found) {
            return found;
        }
        kept = m_kept->Longer(kept, later);
        if (!kept) {
            return std::nullopt;
        }
    }
}

std::optional<std::int64_t> CCrew::NextWorkingSecond(std::int64_t t) const {
    if (IsWorkingSecond(t)) {
        return t;
    }
    const auto after = AddWorkingSeconds(t, 1);
    return after ? std::optional<std::int64_t>(*after - 1) : std::nullopt;
}

std::optional<std::int64_t> CCrew::PreviousWorkingSecond(std::int64_t t) const {
    if (t > LineOf(m_zone != nullptr).first && IsWorkingSecond(t - 1)) {
        return t;
    }
    const auto before = AddWorkingSeconds(t, -1);
    return before ? std::optional<std::int64_t>(*before + 1) : std::nullopt;
}

bool CCrew::IsWorkingSecond(std::int64_t t) const {
    const Line line = LineOf(m_zone != nullptr);
    if (!IsValid() || t < line.first || t >= line.last) {
        return false;
    }
    return m_kept->Holding(t, t + 1)->IsWorking(t);
}

// --- Dates ---

namespace {

// Gives the crew's pieces to a sink of dates as GetWorkingIntervals wants them: each interval
// once it is complete, and a periodic piece's middle periods, where its weeks repeat without
// touching, as runs of whole weeks placed from a date (service/WorkingIntervalSink.h), so that
// a long period costs what the walk's own runs cost.
class DateEmitter {
public:
    explicit DateEmitter(CIntervalSink& sink) : m_sink(sink) {}

    void Give(const Lane& chunk, const Piece& piece) {
        const Span* spans = chunk.spans.data() + piece.first;
        const std::uint32_t count = piece.count;
        const Seconds period = piece.period;
        const Seconds periods = piece.Periodic() ? piece.Periods() : 1;
        if (periods < 3 || count == 0 || period != worktime::crew::kWeekSeconds) {
            for (Seconds p = 0; p < periods; ++p) {
                givePeriod(spans, count, p * period);
            }
            return;
        }
        if (spans[count - 1].end != spans[0].start + period) {
            // A period gives its intervals one by one where one may join the interval held (the
            // first period) or be joined by what follows (the last); the others go as runs.
            const Seconds first = m_held && m_end == spans[0].start ? 1 : 0;
            const Seconds last =
                spans[count - 1].end + (periods - 1) * period == piece.end ? periods - 1 : periods;
            for (Seconds p = 0; p < first; ++p) {
                givePeriod(spans, count, p * period);
            }
            giveRuns(spans, count, first, last, period);
            for (Seconds p = last; p < periods; ++p) {
                givePeriod(spans, count, p * period);
            }
            return;
        }
        // Each period's last interval goes on into the next period's first: round the clock,
        // one interval; else the periods counted from the second interval on, the last
        // interval joined with the next period's first, between the first period's first
        // interval and the last period's others.
        if (count == 1) {
            take(spans[0].start, spans[0].end + (periods - 1) * period);
            return;
        }
        take(spans[0].start, spans[0].end);
        m_rotated.assign(spans + 1, spans + count);
        m_rotated.back().end = spans[0].end + period;
        giveRuns(m_rotated.data(), count - 1, 0, periods - 1, period);
        givePeriod(spans + 1, count - 1, (periods - 1) * period);
    }

    // Gives the interval held back.
    void Finish() { flush(); }

private:
    // Periods first..last (exclusive) of the pattern `spans` (none touching the period before
    // or after it), as runs of whole weeks, each of dates of one binade.
    void giveRuns(const Span* spans, std::uint32_t count, Seconds first, Seconds last,
                  Seconds period) {
        Seconds week = first;
        while (week < last) {
            const Seconds shift = week * period;
            const std::int64_t firstDay = DayNumberOfEpochSeconds(spans[0].start + shift);
            const worktime::DayClass c = worktime::ClassOf(firstDay);
            const Seconds fitting = c.HoldsWeeks() ? (c.last - firstDay) / 7 : 0;
            const Seconds weeks = std::min(last - week, fitting);
            if (weeks < 1) {
                givePeriod(spans, count, shift);
                ++week;
                continue;
            }
            flush();
            m_placed.clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                m_placed.push_back({placed(spans[i].start + shift, firstDay),
                                    placed(spans[i].end + shift, firstDay)});
            }
            m_sink.AddRun({firstDay, weeks, m_placed.data(), static_cast<int>(count)});
            week += weeks;
        }
    }

    void givePeriod(const Span* spans, std::uint32_t count, Seconds shift) {
        for (std::uint32_t i = 0; i < count; ++i) {
            take(spans[i].start + shift, spans[i].end + shift);
        }
    }
    void take(Seconds start, Seconds end) {
        if (m_held && m_end == start) {
            m_end = end;
            return;
        }
        flush();
        m_held = true;
        m_start = start;
        m_end = end;
    }
    void flush() {
        if (m_held) {
            m_sink.Add(m_moments.Of(m_start), m_moments.Of(m_end));
            m_held = false;
        }
    }
    // Moment `s` placed from `firstDay`: the offset is exact for every week of the date's class.
    PlacedMoment placed(Seconds s, std::int64_t firstDay) {
        const IntervalMoment m = m_moments.Of(s);
        return {m.dayCount - static_cast<double>(firstDay), static_cast<int>(m.day - firstDay),
                m.second};
    }

    CIntervalSink& m_sink;
    MomentMaker m_moments;
    bool m_held = false;
    Seconds m_start = 0;
    Seconds m_end = 0;
    std::vector<PlacedInterval> m_placed;
    std::vector<Span> m_rotated;  // a pattern counted from its second interval
};

}  // namespace

std::optional<std::int64_t> CCrew::secondsOf(const COleDateTime& t) const {
    if (m_zone != nullptr && IsValid()) {
        const auto instant = m_set->InstantOf(m_ids[0], t);
        return instant ? std::optional<std::int64_t>(EpochSecondsOf(*instant)) : std::nullopt;
    }
    return EpochSecondsOfOleDate(t);
}

COleDateTime CCrew::dateOf(const std::optional<std::int64_t>& s) const {
    if (s && m_zone != nullptr) {
        return AnswerOf(m_set->LocalTimeOf(m_ids[0], AsSysSeconds(*s)).time_since_epoch().count());
    }
    return AnswerOf(s);
}

bool CCrew::WalkWorkingIntervals(COleDateTime from, COleDateTime to, CIntervalSink& sink) const {
    if (!IsValid()) {
        return false;
    }
    auto a = secondsOf(from);
    auto b = secondsOf(to);
    if (!a || !b || *a >= *b) {
        return true;
    }
    if (m_zone != nullptr) {
        // Instants, as the crew's zone's clocks show them.
        struct Local final : CCrewIntervalSink {
            Local(CIntervalSink& sink, const CCalendar& set, int id)
                : m_sink(sink), m_set(set), m_id(id) {}
            void Add(std::int64_t start, std::int64_t end) override {
                m_sink.Add(m_moments.Of(local(start)), m_moments.Of(local(end)));
            }
            std::int64_t local(std::int64_t instant) const {
                return m_set.LocalTimeOf(m_id, AsSysSeconds(instant)).time_since_epoch().count();
            }
            CIntervalSink& m_sink;
            const CCalendar& m_set;
            const int m_id;
            MomentMaker m_moments;
        } local(sink, *m_set, m_ids[0]);
        WalkIntervals(*a, *b, local);
        return true;
    }
    Sources sources(*m_set, m_ids, false);
    CCommonSweep sweep(sources.pointers, m_atLeast, *a, *b);
    DateEmitter emitter(sink);
    Lane chunk;
    while (sweep.NextChunk(chunk)) {
        for (const Piece& piece : chunk.pieces) {
            emitter.Give(chunk, piece);
        }
    }
    emitter.Finish();
    return true;
}

void CCrew::GetWorkingIntervals(COleDateTime from, COleDateTime to,
                                std::vector<WorkingInterval>& intervals) const {
    // Runs of weeks go in at once: their moments are additions to their weeks' first dates. The
    // vector's elements are overwritten from the first on (constructed only where it grows), and
    // it is cut to what was written at the end.
    class Collect final : public CIntervalSink {
    public:
        explicit Collect(std::vector<WorkingInterval>& intervals) : m_out(intervals) {}
        ~Collect() override { m_out.resize(m_used); }
        Collect(const Collect&) = delete;
        Collect& operator=(const Collect&) = delete;

        void Add(const IntervalMoment& start, const IntervalMoment& end) override {
            *room(1) = {COleDateTime(start.dayCount), COleDateTime(end.dayCount)};
            ++m_used;
        }
        void Extend(const IntervalMoment& end) override {
            m_out[m_used - 1].end = COleDateTime(end.dayCount);
        }
        void AddRun(const IntervalRun& run) override {
            const size_t n = static_cast<size_t>(run.weeks) * static_cast<size_t>(run.count);
            WorkingInterval* slot = room(n);
            for (std::int64_t w = 0; w < run.weeks; ++w) {
                const auto day = static_cast<double>(run.firstDay + 7 * w);
                for (int i = 0; i < run.count; ++i, ++slot) {
                    *slot = {COleDateTime(day + run.intervals[i].start.offset),
                             COleDateTime(day + run.intervals[i].end.offset)};
                }
            }
            m_used += n;
        }

    private:
        WorkingInterval* room(size_t n) {
            if (m_out.size() - m_used < n) {
                m_out.resize(std::max({m_used + n, 2 * m_out.size(), size_t{64}}));
            }
            return m_out.data() + m_used;
        }

        std::vector<WorkingInterval>& m_out;
        size_t m_used = 0;
    };
    {
        Collect collect(intervals);
        WalkWorkingIntervals(from, to, collect);
    }
}

COleDateTimeSpan CCrew::GetWorkingTime(COleDateTime from, COleDateTime to) const {
    const auto a = secondsOf(from);
    const auto b = secondsOf(to);
    if (!a || !b) {
        return COleDateTimeSpan(0.0);
    }
    return COleDateTimeSpan(static_cast<double>(WorkingSeconds(*a, *b)) / kSecondsPerDay);
}

COleDateTime CCrew::AddWorkingTime(COleDateTime start, COleDateTimeSpan work) const {
    const auto at = secondsOf(start);
    if (!IsValid() || !at || work.GetStatus() != COleDateTimeSpan::valid ||
        !std::isfinite(work.m_span) || std::fabs(work.m_span) > 1e7) {
        return Invalid();
    }
    const auto seconds = static_cast<Seconds>(std::llround(work.m_span * kSecondsPerDay));
    if (seconds == 0) {
        return start;
    }
    return dateOf(AddWorkingSeconds(*at, seconds));
}

COleDateTime CCrew::NextWorkingMoment(COleDateTime t) const {
    const auto at = secondsOf(t);
    return at ? dateOf(NextWorkingSecond(*at)) : Invalid();
}

COleDateTime CCrew::PreviousWorkingMoment(COleDateTime t) const {
    const auto at = secondsOf(t);
    return at ? dateOf(PreviousWorkingSecond(*at)) : Invalid();
}

bool CCrew::IsWorkingMoment(COleDateTime t) const {
    const auto at = secondsOf(t);
    return at && IsWorkingSecond(*at);
}

// --- Instants ---

bool CCrew::WalkWorkingIntervals(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                                 CInstantSink& sink) const {
    struct Instants final : CCrewIntervalSink {
        explicit Instants(CInstantSink& sink) : m_sink(sink) {}
        void Add(std::int64_t start, std::int64_t end) override {
            m_sink.Add(AsSysSeconds(start), AsSysSeconds(end));
        }
        CInstantSink& m_sink;
    } instants(sink);
    return WalkIntervals(EpochSecondsOf(from), EpochSecondsOf(to), instants);
}

void CCrew::GetWorkingIntervals(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                                std::vector<InstantInterval>& intervals) const {
    std::vector<CrewInterval> seconds;
    GetIntervals(EpochSecondsOf(from), EpochSecondsOf(to), seconds);
    intervals.clear();
    for (const CrewInterval& i : seconds) {
        intervals.push_back({AsSysSeconds(i.start), AsSysSeconds(i.end)});
    }
}

std::chrono::seconds CCrew::GetWorkingTime(std::chrono::sys_seconds from,
                                           std::chrono::sys_seconds to) const {
    return std::chrono::seconds{WorkingSeconds(EpochSecondsOf(from), EpochSecondsOf(to))};
}

namespace {

std::optional<std::chrono::sys_seconds> InstantOf(const std::optional<std::int64_t>& s) {
    return s ? std::optional<std::chrono::sys_seconds>(AsSysSeconds(*s)) : std::nullopt;
}

}  // namespace

std::optional<std::chrono::sys_seconds> CCrew::AddWorkingTime(std::chrono::sys_seconds start,
                                                              std::chrono::seconds work) const {
    return InstantOf(AddWorkingSeconds(EpochSecondsOf(start), work.count()));
}

std::optional<std::chrono::sys_seconds> CCrew::NextWorkingMoment(std::chrono::sys_seconds t) const {
    return InstantOf(NextWorkingSecond(EpochSecondsOf(t)));
}

std::optional<std::chrono::sys_seconds> CCrew::PreviousWorkingMoment(
    std::chrono::sys_seconds t) const {
    return InstantOf(PreviousWorkingSecond(EpochSecondsOf(t)));
}

bool CCrew::IsWorkingMoment(std::chrono::sys_seconds t) const {
    return IsWorkingSecond(EpochSecondsOf(t));
}

}  // namespace workcal

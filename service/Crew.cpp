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
#include "service/SplitShift.h"
#include "service/WorkingIntervalSink.h"
#include "service/WorkingTimeIndex.h"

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

// A moment of the line as the walk builds an interval's moment (its fields summed).
IntervalMoment WalkMomentOf(Seconds s) {
    const std::int64_t day = DayNumberOfEpochSeconds(s);
    const int second = SecondOfDayOfEpochSeconds(s);
    return {worktime::MomentOf(day, worktime::TimePartsOf(second)), day, second};
}

// The walk's sources for the crew's calendars.
struct Sources {
    Sources(const CCalendar& set, const std::vector<int>& ids) {
        for (const int id : ids) {
            owned.push_back(std::make_unique<CFloatingSource>(set, id));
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

    CKeptTime(const CCalendar& set, std::vector<int> ids, int atLeast)
        : m_set(set), m_ids(std::move(ids)), m_atLeast(atLeast) {}

    // A kept stretch that holds [a, b] (within the line), and at least kFirstKeptStretch after a
    // (`later`) or before b.
    Timeline Holding(Seconds a, Seconds b, bool later = true) {
        std::lock_guard<std::mutex> lock(m_mutex);
        current();
        if (m_kept && m_kept->Begin() <= a && b <= m_kept->End()) {
            return m_kept;
        }
        Seconds from = later ? a : std::max(kFirstEpochSecond, std::min(a, b - kFirstKeptStretch));
        Seconds to = later ? std::min(kLastEpochSecond, std::max(b, a + kFirstKeptStretch)) : b;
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
        if (later ? seen->End() == kLastEpochSecond : seen->Begin() == kFirstEpochSecond) {
            return nullptr;
        }
        const Timeline base =
            m_kept && m_kept->Begin() <= seen->Begin() && seen->End() <= m_kept->End() ? m_kept
                                                                                       : seen;
        if (later ? base->End() > seen->End() : base->Begin() < seen->Begin()) {
            return base;  // another query grew it meanwhile
        }
        const Seconds width = std::max(base->End() - base->Begin(), kFirstKeptStretch);
        const Seconds from =
            later ? base->Begin() : std::max(kFirstEpochSecond, base->Begin() - width);
        const Seconds to = later ? std::min(kLastEpochSecond, base->End() + width) : base->End();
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
        Sources sources(m_set, m_ids);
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
    if (m_problem == CrewProblem::none &&
        (m_atLeast < 1 || static_cast<size_t>(m_atLeast) > m_ids.size())) {
        m_problem = CrewProblem::atLeastOutOfRange;
    }
    m_kept = std::make_unique<CKeptTime>(set, m_ids, m_atLeast);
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
    from = std::max(from, kFirstEpochSecond);
    to = std::min(to, kLastEpochSecond);
    if (from >= to) {
        return true;
    }
    Sources sources(*m_set, m_ids);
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
    from = std::max(from, kFirstEpochSecond);
    to = std::min(to, kLastEpochSecond);
    if (!IsValid() || from >= to) {
        return 0;
    }
    const auto kept = m_kept->Holding(from, to);
    return kept->Before(to) - kept->Before(from);
}

std::optional<std::int64_t> CCrew::AddWorkingSeconds(std::int64_t start, std::int64_t work) const {
    if (!IsValid() || start < kFirstEpochSecond || start > kLastEpochSecond) {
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
    if (t > kFirstEpochSecond && IsWorkingSecond(t - 1)) {
        return t;
    }
    const auto before = AddWorkingSeconds(t, -1);
    return before ? std::optional<std::int64_t>(*before + 1) : std::nullopt;
}

bool CCrew::IsWorkingSecond(std::int64_t t) const {
    if (!IsValid() || t < kFirstEpochSecond || t >= kLastEpochSecond) {
        return false;
    }
    return m_kept->Holding(t, t + 1)->IsWorking(t);
}

// --- Dates ---

namespace {

std::optional<Seconds> SecondsOf(const COleDateTime& t) {
    return EpochSecondsOfOleDate(t);
}

class DateSink final : public CCrewIntervalSink {
public:
    explicit DateSink(CIntervalSink& sink) : m_sink(sink) {}
    void Add(std::int64_t start, std::int64_t end) override {
        m_sink.Add(WalkMomentOf(start), WalkMomentOf(end));
    }

private:
    CIntervalSink& m_sink;
};

}  // namespace

bool CCrew::WalkWorkingIntervals(COleDateTime from, COleDateTime to, CIntervalSink& sink) const {
    if (!IsValid()) {
        return false;
    }
    const auto a = SecondsOf(from);
    const auto b = SecondsOf(to);
    if (a && b) {
        DateSink dates(sink);
        WalkIntervals(*a, *b, dates);
    }
    return true;
}

void CCrew::GetWorkingIntervals(COleDateTime from, COleDateTime to,
                                std::vector<WorkingInterval>& intervals) const {
    struct Collect final : CIntervalSink {
        explicit Collect(std::vector<WorkingInterval>& intervals) : out(intervals) {}
        void Add(const IntervalMoment& start, const IntervalMoment& end) override {
            out.push_back({COleDateTime(start.dayCount), COleDateTime(end.dayCount)});
        }
        void Extend(const IntervalMoment& end) override {
            out.back().end = COleDateTime(end.dayCount);
        }
        std::vector<WorkingInterval>& out;
    };
    intervals.clear();
    Collect collect(intervals);
    WalkWorkingIntervals(from, to, collect);
}

COleDateTimeSpan CCrew::GetWorkingTime(COleDateTime from, COleDateTime to) const {
    const auto a = SecondsOf(from);
    const auto b = SecondsOf(to);
    if (!a || !b) {
        return COleDateTimeSpan(0.0);
    }
    return COleDateTimeSpan(static_cast<double>(WorkingSeconds(*a, *b)) / kSecondsPerDay);
}

COleDateTime CCrew::AddWorkingTime(COleDateTime start, COleDateTimeSpan work) const {
    const auto at = SecondsOf(start);
    if (!IsValid() || !at || work.GetStatus() != COleDateTimeSpan::valid ||
        !std::isfinite(work.m_span) || std::fabs(work.m_span) > 1e7) {
        return Invalid();
    }
    const auto seconds = static_cast<Seconds>(std::llround(work.m_span * kSecondsPerDay));
    if (seconds == 0) {
        return start;
    }
    return AnswerOf(AddWorkingSeconds(*at, seconds));
}

COleDateTime CCrew::NextWorkingMoment(COleDateTime t) const {
    const auto at = SecondsOf(t);
    return at ? AnswerOf(NextWorkingSecond(*at)) : Invalid();
}

COleDateTime CCrew::PreviousWorkingMoment(COleDateTime t) const {
    const auto at = SecondsOf(t);
    return at ? AnswerOf(PreviousWorkingSecond(*at)) : Invalid();
}

bool CCrew::IsWorkingMoment(COleDateTime t) const {
    const auto at = SecondsOf(t);
    return at && IsWorkingSecond(*at);
}

#include "service/CrewSources.h"

#include <algorithm>

#include "platform/EpochSeconds.h"
#include "service/InstantSink.h"
#include "service/WorkingIntervalSink.h"

namespace workcal {

namespace worktime::crew {

namespace {

Seconds SecondsOf(const IntervalMoment& m) {
    return EpochSecondsOf(m.day, m.second);
}

Seconds SecondsOf(std::int64_t day, const PlacedMoment& m) {
    return EpochSecondsOf(day + m.days, m.second);
}

// The floating walk's intervals on the wall-clock line.
class FloatingWalkSink final : public CIntervalSink {
public:
    explicit FloatingWalkSink(CLaneBuilder& builder) : m_builder(builder) {}

    void Add(const IntervalMoment& start, const IntervalMoment& end) override {
        m_builder.Add(SecondsOf(start), SecondsOf(end));
    }
    void Extend(const IntervalMoment& end) override { m_builder.Extend(SecondsOf(end)); }
    void AddRun(const IntervalRun& run) override {
        if (run.weeks == 1 &&
            m_builder.Repeats(run.intervals, run.count, EpochSecondsOf(run.firstDay))) {
            return;
        }
        m_week.clear();
        for (int i = 0; i < run.count; ++i) {
            m_week.push_back({SecondsOf(run.firstDay, run.intervals[i].start),
                              SecondsOf(run.firstDay, run.intervals[i].end)});
        }
        m_builder.Run(
            {EpochSecondsOf(run.firstDay), run.weeks, run.intervals, m_week.data(), run.count});
    }

private:
    CLaneBuilder& m_builder;
    std::vector<Span> m_week;
};

// The walk in instants, its seconds as they are.
class InstantWalkSink final : public CInstantSink {
public:
    explicit InstantWalkSink(CLaneBuilder& builder) : m_builder(builder) {}

    void Add(std::chrono::sys_seconds start, std::chrono::sys_seconds end) override {
        m_builder.Add(EpochSecondsOf(start), EpochSecondsOf(end));
    }
    void Extend(std::chrono::sys_seconds end) override { m_builder.Extend(EpochSecondsOf(end)); }
    void AddRun(const InstantRun& run) override {
        const Seconds origin = EpochSecondsOf(run.origin);
        for (int i = 0; i < run.count; ++i) {
            if (run.spans[i].start < 0 || run.spans[i].end > kWeekSeconds) {
                CInstantSink::AddRun(run);  // not a week's intervals: one by one
                return;
            }
        }
        if (run.weeks == 1 && m_builder.Repeats(run.spans, run.count, origin)) {
            return;
        }
        m_week.clear();
        for (int i = 0; i < run.count; ++i) {
            m_week.push_back({origin + run.spans[i].start, origin + run.spans[i].end});
        }
        m_builder.Run({origin, run.weeks, run.spans, m_week.data(), run.count});
    }

private:
    CLaneBuilder& m_builder;
    std::vector<Span> m_week;
};

}  // namespace

void CLaneBuilder::Add(Seconds start, Seconds end) {
    endWrapped();
    m_wrap.identity = nullptr;
    m_lane.spans.push_back({start, end});
    m_afterRun = false;
}

void CLaneBuilder::Extend(Seconds end) {
    if (m_wrap.identity != nullptr && end == m_wrap.nextWeek + m_wrap.head) {
        // Perhaps the next week of the same: told by what comes next.
        m_held = true;
        m_heldEnd = end;
        return;
    }
    endWrapped();
    m_wrap.identity = nullptr;
    extend(end);
}

void CLaneBuilder::Run(const WeekRun& run) {
    const auto count = static_cast<std::uint32_t>(run.count);
    if (run.weeks >= 2 && run.spans[count - 1].end > run.begin + kWeekSeconds) {
        wrappedRun(run);
        return;
    }
    if (run.weeks >= 2) {
        endWrapped();
        m_wrap.identity = nullptr;
        m_lane.ClosePlain(m_plainBegin, run.begin, m_plainFirst, kWeekSeconds);
        const auto first = static_cast<std::uint32_t>(m_lane.spans.size());
        m_lane.spans.insert(m_lane.spans.end(), run.spans, run.spans + count);
        m_lane.ClosePeriodic(run.begin, kWeekSeconds, run.weeks, first);
        afterPeriodic(run.begin + run.weeks * kWeekSeconds);
        return;
    }
    if (run.weeks == 1 && (Repeats(run.identity, run.count, run.begin) || oneMorePeriod(run))) {
        return;
    }
    endWrapped();
    // A few dates (a week at most), its intervals one by one.
    m_lane.spans.insert(m_lane.spans.end(), run.spans, run.spans + count);
    m_afterRun = false;
    // The first week that may repeat: a week's rest whose last interval ends where the next week
    // begins, after the interval that its first one is (given alone, or extending the one before
    // it), all in the plain piece.
    m_wrap.identity = nullptr;
    const auto spans = static_cast<std::uint32_t>(m_lane.spans.size());
    if (spans > m_plainFirst + count && run.spans[count - 1].end == run.begin + kWeekSeconds) {
        const Span& head = m_lane.spans[spans - count - 1];
        if (head.start <= run.begin && run.begin < head.end && head.end < run.spans[0].start) {
            m_wrap.identity = run.identity;
            m_wrap.count = run.count;
            m_wrap.rest.assign(run.spans, run.spans + count);
            m_wrap.nextWeek = run.begin + kWeekSeconds;
            m_wrap.head = head.end - run.begin;
            m_wrap.spans = spans;
            m_wrap.extended = spans - count - 1;
        }
    }
}

void CLaneBuilder::wrappedRun(const WeekRun& run) {
    endWrapped();
    m_wrap.identity = nullptr;
    const auto count = static_cast<std::uint32_t>(run.count);
    const Seconds head = run.spans[count - 1].end - (run.begin + kWeekSeconds);
    const bool headGiven = !m_afterRun && m_lane.spans.size() > m_plainFirst &&
                           m_lane.spans.back().start <= run.begin &&
                           m_lane.spans.back().end == run.begin + head;
    if (!headGiven || head >= run.spans[0].start - run.begin) {
        // Not the weeks that the walk gives so: their intervals one by one.
        for (std::int64_t w = 0; w < run.weeks; ++w) {
            for (std::uint32_t i = 0; i < count; ++i) {
                Add(run.spans[i].start + w * kWeekSeconds, run.spans[i].end + w * kWeekSeconds);
            }
        }
        return;
    }
    // The first week's first interval, given before the run, goes to the periodic piece from
    // where the week begins; what of it lies before stays in the plain piece.
    Span& extended = m_lane.spans.back();
    extended.end = run.begin;
    if (extended.start >= extended.end) {
        m_lane.spans.pop_back();
    }
    m_lane.ClosePlain(m_plainBegin, run.begin, m_plainFirst, kWeekSeconds);
    const auto first = static_cast<std::uint32_t>(m_lane.spans.size());
    m_lane.spans.push_back({run.begin, run.begin + head});
    m_lane.spans.insert(m_lane.spans.end(), run.spans, run.spans + count - 1);
    m_lane.spans.push_back({run.spans[count - 1].start, run.begin + kWeekSeconds});
    m_lane.ClosePeriodic(run.begin, kWeekSeconds, run.weeks, first);
    const Seconds end = run.begin + run.weeks * kWeekSeconds;
    afterPeriodic(end);
    extend(end + head);  // the last week's last interval, into the week after the piece
}

bool CLaneBuilder::oneMorePeriod(const WeekRun& run) {
    if (m_held || m_afterRun || m_lane.pieces.empty() || m_lane.spans.size() != m_plainFirst + 1) {
        return false;
    }
    Piece& piece = m_lane.pieces.back();
    const auto count = static_cast<std::uint32_t>(run.count);
    if (piece.period != kWeekSeconds || piece.end != run.begin || piece.end != m_plainBegin ||
        piece.count != count + 1) {
        return false;
    }
    const Seconds shift = piece.end - piece.begin;
    const Span* pattern = m_lane.spans.data() + piece.first;
    auto same = [shift](const Span& a, const Span& b) {
        return a.start + shift == b.start && a.end + shift == b.end;
    };
    if (!same(pattern[0], m_lane.spans.back())) {
        return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!same(pattern[i + 1], run.spans[i])) {
            return false;
        }
    }
    // The span given after the piece and this week are one more period of it.
    m_lane.spans.pop_back();
    m_wrap.identity = nullptr;
    piece.end += kWeekSeconds;
    afterPeriodic(piece.end);
    return true;
}

bool CLaneBuilder::Repeats(const void* identity, int count, Seconds begin) {
    if (!m_held || identity != m_wrap.identity || count != m_wrap.count ||
        begin != m_wrap.nextWeek || (!m_wrap.counting && m_lane.spans.size() != m_wrap.spans)) {
        return false;
    }
    // Another week that goes on across its end, as the one before it did.
    m_held = false;
    if (!m_wrap.counting) {
        // The first such week too: its intervals go back out of the plain piece, and the
        // interval its first one extended ends where that week begins again.
        const Seconds weekStart = begin - kWeekSeconds;
        m_lane.spans.resize(m_wrap.spans - static_cast<std::uint32_t>(count));
        Span& extended = m_lane.spans[m_wrap.extended];
        extended.end = weekStart;
        if (extended.start >= extended.end) {
            m_lane.spans.pop_back();  // it began there: nothing of it is left
        }
        m_lane.ClosePlain(m_plainBegin, weekStart, m_plainFirst, kWeekSeconds);
        m_wrap.counting = true;
        m_wrap.firstWeek = weekStart;
        m_wrap.weeks = 1;
    }
    ++m_wrap.weeks;
    m_wrap.nextWeek += kWeekSeconds;
    return true;
}

void CLaneBuilder::Finish(Seconds to) {
    endWrapped();
    m_lane.ClosePlain(m_plainBegin, to, m_plainFirst, kWeekSeconds);
}

void CLaneBuilder::extend(Seconds at) {
    if (m_afterRun) {
        // The periodic piece's last interval goes on past it (it ended where the piece ends, as
        // only that can be extended): that part belongs to what follows.
        m_lane.spans.push_back({m_plainBegin, at});
        m_afterRun = false;
    } else {
        m_lane.spans.back().end = at;
    }
}

void CLaneBuilder::afterPeriodic(Seconds end) {
    m_afterRun = true;
    m_plainBegin = end;
    startPlain();
}

void CLaneBuilder::endWrapped() {
    if (m_wrap.counting) {
        // The period: the first week counted (whose rest was seen).
        const Seconds begin = m_wrap.firstWeek;
        const auto first = static_cast<std::uint32_t>(m_lane.spans.size());
        m_lane.spans.push_back({begin, begin + m_wrap.head});
        m_lane.spans.insert(m_lane.spans.end(), m_wrap.rest.begin(), m_wrap.rest.end());
        m_lane.ClosePeriodic(begin, kWeekSeconds, m_wrap.weeks, first);
        const Seconds end = begin + m_wrap.weeks * kWeekSeconds;
        afterPeriodic(end);
        m_wrap.counting = false;
    }
    if (m_held) {
        m_held = false;
        extend(m_heldEnd);
    }
}

void CFloatingSource::Walk(Seconds from, Seconds to, Lane& lane) {
    CLaneBuilder builder(lane, from);
    FloatingWalkSink sink(builder);
    m_set.WalkWorkingIntervals(m_id, OleDateOfEpochSeconds(from), OleDateOfEpochSeconds(to), sink);
    builder.Finish(to);
}

void CInstantSource::Walk(Seconds from, Seconds to, Lane& lane) {
    CLaneBuilder builder(lane, from);
    InstantWalkSink sink(builder);
    m_set.WalkWorkingIntervals(m_id, AsSysSeconds(from), AsSysSeconds(to), sink);
    builder.Finish(to);
}

}  // namespace worktime::crew

}  // namespace workcal

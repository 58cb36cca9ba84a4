#include "service/CrewSources.h"

#include <algorithm>

#include "platform/EpochSeconds.h"
#include "service/WorkingIntervalSink.h"

namespace worktime::crew {

namespace {

Seconds SecondsOf(const IntervalMoment& m) {
    return EpochSecondsOf(m.day, m.second);
}

Seconds SecondsOf(std::int64_t day, const PlacedMoment& m) {
    return EpochSecondsOf(day + m.days, m.second);
}

// Turns the walk of a stretch into the pieces of a lane: a run of two weeks or more (the walk
// gives those only for whole weeks of the weekly pattern) a periodic piece, everything between
// such runs a plain one. Weeks whose work goes on across their ends (nights every day, or round
// the clock) the walk gives one by one: the first interval of each extends the last one of the
// week before, the rest of the week comes as a run of one week, the same intervals every week.
// Such weeks in a row become a periodic piece too: its period holds the week's first interval
// (from the week's 00:00) and the rest of the week, the last of which ends at the next week's
// 00:00, where the next period's first interval goes on.
class LaneSink final : public CIntervalSink {
public:
    LaneSink(Lane& lane, Seconds from) : m_lane(lane), m_plainBegin(from) { startPlain(); }

    void Add(const IntervalMoment& start, const IntervalMoment& end) override {
        endWrapped();
        m_wrap.intervals = nullptr;
        m_lane.spans.push_back({SecondsOf(start), SecondsOf(end)});
        m_afterRun = false;
    }
    void Extend(const IntervalMoment& end) override {
        const Seconds at = SecondsOf(end);
        if (m_wrap.intervals != nullptr && at == EpochSecondsOf(m_wrap.nextDay) + m_wrap.head) {
            // Perhaps the next week of the same: told by what comes next.
            m_held = true;
            m_heldEnd = at;
            return;
        }
        endWrapped();
        m_wrap.intervals = nullptr;
        extend(at);
    }
    void AddRun(const IntervalRun& run) override {
        if (run.weeks >= 2) {
            endWrapped();
            m_wrap.intervals = nullptr;
            const Seconds begin = EpochSecondsOf(run.firstDay);
            m_lane.ClosePlain(m_plainBegin, begin, m_plainFirst, kWeekSeconds);
            const auto first = static_cast<std::uint32_t>(m_lane.spans.size());
            pushWeek(run);
            m_lane.ClosePeriodic(begin, kWeekSeconds, run.weeks, first);
            afterPeriodic(
                begin + run.weeks * kWeekSeconds,
                SecondsOf(run.firstDay + 7 * (run.weeks - 1), run.intervals[run.count - 1].end));
            return;
        }
        if (m_held && run.intervals == m_wrap.intervals && run.count == m_wrap.count &&
            run.firstDay == m_wrap.nextDay &&
            (m_wrap.counting || m_lane.spans.size() == m_wrap.spans)) {
            // Another week that goes on across its end, as the one before it did.
            m_held = false;
            if (!m_wrap.counting) {
                // The first such week too: its intervals go back out of the plain piece, and the
                // interval its first one extended ends at its 00:00 again.
                const std::int64_t firstDay = run.firstDay - 7;
                const Seconds weekStart = EpochSecondsOf(firstDay);
                m_lane.spans.resize(m_wrap.spans - static_cast<std::uint32_t>(m_wrap.count));
                Span& extended = m_lane.spans[m_wrap.extended];
                extended.end = weekStart;
                if (extended.start >= extended.end) {
                    m_lane.spans.pop_back();  // it began there: nothing of it is left
                }
                m_lane.ClosePlain(m_plainBegin, weekStart, m_plainFirst, kWeekSeconds);
                m_wrap.counting = true;
                m_wrap.firstDay = firstDay;
                m_wrap.weeks = 1;
            }
            ++m_wrap.weeks;
            m_wrap.nextDay += 7;
            return;
        }
        endWrapped();
        // A few dates (a week at most), its intervals one by one.
        pushWeek(run);
        m_afterRun = false;
        // The first week that may repeat: a week's rest whose last interval ends at the next
        // week's 00:00, after the interval that its first one is (given alone, or extending the
        // one before it), all in the plain piece.
        m_wrap.intervals = nullptr;
        const Seconds weekStart = EpochSecondsOf(run.firstDay);
        const auto spans = static_cast<std::uint32_t>(m_lane.spans.size());
        const auto rest = static_cast<std::uint32_t>(run.count);
        if (spans > m_plainFirst + rest &&
            SecondsOf(run.firstDay, run.intervals[run.count - 1].end) == weekStart + kWeekSeconds) {
            const Span& head = m_lane.spans[spans - rest - 1];
            const Seconds restStart = SecondsOf(run.firstDay, run.intervals[0].start);
            if (head.start <= weekStart && weekStart < head.end && head.end < restStart) {
                m_wrap = {run.intervals, run.count, run.firstDay + 7,
                          static_cast<int>(head.end - weekStart)};
                m_wrap.spans = spans;
                m_wrap.extended = spans - rest - 1;
            }
        }
    }

    void Finish(Seconds to) {
        endWrapped();
        m_lane.ClosePlain(m_plainBegin, to, m_plainFirst, kWeekSeconds);
    }

private:
    // Weeks that went on across their ends, being counted.
    struct Wrap {
        const PlacedInterval* intervals = nullptr;  // the rest of each such week; null: none
        int count = 0;
        std::int64_t nextDay = 0;   // the date the next such week begins on
        int head = 0;               // its first interval ends `head` seconds after its 00:00
        bool counting = false;      // the weeks are being counted
        std::int64_t firstDay = 0;  // of the first week counted
        std::int64_t weeks = 0;
        // Before counting: the lane's spans after the first such week's, and the one that its
        // first interval extended.
        std::uint32_t spans = 0;
        std::uint32_t extended = 0;
    };

    void startPlain() { m_plainFirst = static_cast<std::uint32_t>(m_lane.spans.size()); }

    void pushWeek(const IntervalRun& run) {
        for (int i = 0; i < run.count; ++i) {
            m_lane.spans.push_back({SecondsOf(run.firstDay, run.intervals[i].start),
                                    SecondsOf(run.firstDay, run.intervals[i].end)});
        }
    }

    void extend(Seconds at) {
        if (m_afterRun) {
            // The run's last interval goes on past the run: that part belongs to what follows.
            m_lane.spans.push_back({std::max(m_runLastEnd, m_plainBegin), at});
            m_afterRun = false;
        } else {
            m_lane.spans.back().end = at;
        }
    }

    // A periodic piece ends at `end`; its last interval ends at `lastEnd` and may go on.
    void afterPeriodic(Seconds end, Seconds lastEnd) {
        m_runLastEnd = lastEnd;
        m_afterRun = true;
        m_plainBegin = end;
        startPlain();
    }

    // The weeks counted become a periodic piece; an extension held back is made.
    void endWrapped() {
        if (m_wrap.counting) {
            const Seconds begin = EpochSecondsOf(m_wrap.firstDay);
            const auto first = static_cast<std::uint32_t>(m_lane.spans.size());
            m_lane.spans.push_back({begin, begin + m_wrap.head});
            for (int i = 0; i < m_wrap.count; ++i) {
                m_lane.spans.push_back({SecondsOf(m_wrap.firstDay, m_wrap.intervals[i].start),
                                        SecondsOf(m_wrap.firstDay, m_wrap.intervals[i].end)});
            }
            m_lane.ClosePeriodic(begin, kWeekSeconds, m_wrap.weeks, first);
            const Seconds end = begin + m_wrap.weeks * kWeekSeconds;
            afterPeriodic(end, end);
            m_wrap.counting = false;
        }
        if (m_held) {
            m_held = false;
            extend(m_heldEnd);
        }
    }

    Lane& m_lane;
    Seconds m_plainBegin;  // where the plain piece being gathered begins
    std::uint32_t m_plainFirst = 0;
    bool m_afterRun = false;  // the last interval given is a periodic piece's
    Seconds m_runLastEnd = 0;
    Wrap m_wrap;
    bool m_held = false;  // an extension not made yet, to m_heldEnd
    Seconds m_heldEnd = 0;
};

}  // namespace

void CFloatingSource::Walk(Seconds from, Seconds to, Lane& lane) {
    LaneSink sink(lane, from);
    m_set.WalkWorkingIntervals(m_id, OleDateOfEpochSeconds(from), OleDateOfEpochSeconds(to), sink);
    sink.Finish(to);
}

}  // namespace worktime::crew

#include "service/CrewSources.h"

#include <algorithm>

#include "platform/EpochSeconds.h"
#include "service/WorkingIntervalSink.h"

namespace worktime::crew {

namespace {

Seconds SecondsOf(const IntervalMoment& m) {
    return EpochSecondsOf(m.day, m.second);
}

// Turns the walk of a stretch into the pieces of a lane: a run of two weeks or more (the walk
// gives those only for whole weeks of the weekly pattern) a periodic piece, everything between
// such runs a plain one.
class LaneSink final : public CIntervalSink {
public:
    LaneSink(Lane& lane, Seconds from) : m_lane(lane), m_plainBegin(from) { startPlain(); }

    void Add(const IntervalMoment& start, const IntervalMoment& end) override {
        m_lane.spans.push_back({SecondsOf(start), SecondsOf(end)});
        m_afterRun = false;
    }
    void Extend(const IntervalMoment& end) override {
        if (m_afterRun) {
            // The run's last interval goes on past the run: that part belongs to what follows.
            m_lane.spans.push_back({std::max(m_runLastEnd, m_plainBegin), SecondsOf(end)});
            m_afterRun = false;
        } else {
            m_lane.spans.back().end = SecondsOf(end);
        }
    }
    void AddRun(const IntervalRun& run) override {
        if (run.weeks < 2) {
            CIntervalSink::AddRun(run);  // a few dates, not always a whole week
            return;
        }
        const Seconds begin = EpochSecondsOf(run.firstDay);
        m_lane.ClosePlain(m_plainBegin, begin, m_plainFirst, kWeekSeconds);
        const auto first = static_cast<std::uint32_t>(m_lane.spans.size());
        for (int i = 0; i < run.count; ++i) {
            m_lane.spans.push_back({SecondsOf(run.Start(0, i)), SecondsOf(run.End(0, i))});
        }
        m_lane.ClosePeriodic(begin, kWeekSeconds, run.weeks, first);
        m_runLastEnd = SecondsOf(run.End(run.weeks - 1, run.count - 1));
        m_afterRun = true;
        m_plainBegin = begin + run.weeks * kWeekSeconds;
        startPlain();
    }

    void Finish(Seconds to) { m_lane.ClosePlain(m_plainBegin, to, m_plainFirst, kWeekSeconds); }

private:
    void startPlain() { m_plainFirst = static_cast<std::uint32_t>(m_lane.spans.size()); }

    Lane& m_lane;
    Seconds m_plainBegin;  // where the plain piece being gathered begins
    std::uint32_t m_plainFirst = 0;
    bool m_afterRun = false;  // the last interval given is a run's
    Seconds m_runLastEnd = 0;
};

}  // namespace

void CFloatingSource::Walk(Seconds from, Seconds to, Lane& lane) {
    LaneSink sink(lane, from);
    m_set.WalkWorkingIntervals(m_id, OleDateOfEpochSeconds(from), OleDateOfEpochSeconds(to), sink);
    sink.Finish(to);
}

}  // namespace worktime::crew

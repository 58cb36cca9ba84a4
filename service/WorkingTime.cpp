// The scheduling queries: working time between two moments, where a task of a given working
// time ends, the next and the previous working moment, and the intervals into an array or a
// sink. The sums and searches answer from the calendar's index (service/WorkingTimeIndex.h); the
// intervals come from the one walk over it that the working-time list uses (into an array, a
// few dates that the period covers wholly take the walk's short way, service/IntervalWalk.h).
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "service/Calendar.h"
#include "service/IntervalWalk.h"
#include "service/WorkingIntervalSink.h"
#include "service/WorkingTimeIndex.h"
#include "service/ZonedIndex.h"

namespace workcal {

namespace {

COleDateTime Invalid() {
    COleDateTime t;
    t.SetStatus(COleDateTime::invalid);
    return t;
}

COleDateTime DateOrInvalid(const std::optional<WorkMoment>& m) {
    return m ? DateOf(*m) : Invalid();
}

// Fills the vector afresh from its first element on, overwriting what it held and growing it
// geometrically when it runs out (its elements are constructed only then); cut to the intervals
// written when done.
class VectorSink final : public CIntervalSink {
public:
    explicit VectorSink(std::vector<WorkingInterval>& intervals) : m_intervals(intervals) {}
    ~VectorSink() override { m_intervals.resize(m_used); }
    VectorSink(const VectorSink&) = delete;
    VectorSink& operator=(const VectorSink&) = delete;

    void Add(const IntervalMoment& start, const IntervalMoment& end) override {
        if (m_used == m_intervals.size()) {
            grow(1);
        }
        m_intervals[m_used++] = {COleDateTime(start.dayCount), COleDateTime(end.dayCount)};
    }
    void Extend(const IntervalMoment& end) override {
        m_intervals[m_used - 1].end = COleDateTime(end.dayCount);
    }
    void AddRun(const IntervalRun& run) override {
        const auto n = static_cast<size_t>(run.weeks) * static_cast<size_t>(run.count);
        WorkingInterval* slot = room(n);
        for (std::int64_t w = 0; w < run.weeks; ++w) {
            for (int i = 0; i < run.count; ++i, ++slot) {
                *slot = {COleDateTime(run.Start(w, i).dayCount),
                         COleDateTime(run.End(w, i).dayCount)};
            }
        }
        m_used += n;
    }

private:
    // Where the next n intervals go.
    WorkingInterval* room(size_t n) {
        if (m_intervals.size() - m_used < n) {
            grow(n);
        }
        return m_intervals.data() + m_used;
    }
    void grow(size_t n) {
        m_intervals.resize(std::max({m_used + n, 2 * m_intervals.size(), size_t{64}}));
    }

    std::vector<WorkingInterval>& m_intervals;
    size_t m_used = 0;  // the intervals written so far
};

}  // namespace

COleDateTimeSpan CCalendar::GetWorkingTime(int calendarId, COleDateTime from,
                                           COleDateTime to) const {
    const CWorkingTimeIndex* index = m_workingTime->Get(calendarId, *this);
    if (index == nullptr) {
        if (!WorkMomentOf(from) || !WorkMomentOf(to) || !(from < to)) {
            return COleDateTimeSpan(0.0);
        }
        return COleDateTimeSpan(ToContinuousDays(to.m_dt) - ToContinuousDays(from.m_dt));
    }
    return COleDateTimeSpan(index->CoveredSeconds(from, to) / kSecondsPerDay);
}

COleDateTime CCalendar::AddWorkingTime(int calendarId, COleDateTime start,
                                       COleDateTimeSpan work) const {
    const std::optional<WorkMoment> from = WorkMomentOf(start);
    if (!from || work.GetStatus() != COleDateTimeSpan::valid || !std::isfinite(work.m_span)) {
        return Invalid();
    }
    if (work.m_span == 0.0) {
        return start;
    }
    const double seconds = work.m_span * kSecondsPerDay;
    const CWorkingTimeIndex* index = m_workingTime->Get(calendarId, *this);
    if (index == nullptr) {
        const double end = ToContinuousDays(start.m_dt) + work.m_span;
        if (!(std::fabs(end) < 1e7)) {
            return Invalid();
        }
        const auto day = static_cast<std::int64_t>(std::floor(end));
        return DateOf({day, (end - static_cast<double>(day)) * kSecondsPerDay});
    }
    return DateOrInvalid(seconds > 0 ? index->After(*from, seconds)
                                     : index->Before(*from, -seconds));
}

COleDateTime CCalendar::NextWorkingMoment(int calendarId, COleDateTime t) const {
    const std::optional<WorkMoment> at = WorkMomentOf(t);
    if (!at) {
        return Invalid();
    }
    const CWorkingTimeIndex* index = m_workingTime->Get(calendarId, *this);
    return index == nullptr ? t : DateOrInvalid(index->Next(*at));
}

COleDateTime CCalendar::PreviousWorkingMoment(int calendarId, COleDateTime t) const {
    const std::optional<WorkMoment> at = WorkMomentOf(t);
    if (!at) {
        return Invalid();
    }
    const CWorkingTimeIndex* index = m_workingTime->Get(calendarId, *this);
    return index == nullptr ? t : DateOrInvalid(index->Previous(*at));
}

bool CCalendar::IsWorkingMoment(int calendarId, COleDateTime t) const {
    const std::optional<WorkMoment> at = WorkMomentOf(t);
    if (!at) {
        return false;
    }
    const CWorkingTimeIndex* index = m_workingTime->Get(calendarId, *this);
    return index == nullptr || index->IsWorking(*at);
}

bool CCalendar::WalkWorkingIntervals(int calendarId, COleDateTime from, COleDateTime to,
                                     CIntervalSink& sink) const {
    return walk(calendarId, from, to, std::numeric_limits<double>::quiet_NaN(), sink);
}

bool CCalendar::walk(int calendarId, const COleDateTime& from, const COleDateTime& to,
                     double joinTo, CIntervalSink& sink) const {
    const CWorkingTimeIndex* index = m_workingTime->Get(calendarId, *this);
    if (index == nullptr) {
        return false;
    }
    worktime::WalkIntervals(*index, from, to, joinTo, sink);
    return true;
}

void CCalendar::GetWorkingIntervals(int calendarId, COleDateTime from, COleDateTime to,
                                    std::vector<WorkingInterval>& intervals) const {
    const CWorkingTimeIndex* index = m_workingTime->Get(calendarId, *this);
    if (index == nullptr) {
        intervals.assign(1, {from, to});  // an unknown calendar works the whole period
        return;
    }
    const std::optional<worktime::DayRange> days = worktime::VisitedDays(from, to);
    if (!days) {
        intervals.clear();
        return;
    }
    if (!worktime::WholeDatesInto(*index, *days, from, to, intervals)) {
        VectorSink sink(intervals);
        worktime::WalkIntervals(*index, *days, from, to, std::numeric_limits<double>::quiet_NaN(),
                                sink);
    }
}

void CCalendar::MarkCalendarsChanged() {
    m_workingTime->MarkAllChanged();
    m_zonedTime->MarkAllChanged();
    m_changes.MarkAll();
}

std::uint64_t CCalendar::WorkingTimeRevision() const {
    return m_workingTime->Revision();
}

void CCalendar::markCalendarChanged(int id) {
    m_workingTime->MarkChanged(id);
    m_zonedTime->MarkChanged(id);
    m_changes.Mark(id);
}

CSingleCalendar& CCalendar::Calendar(int id) {
    markCalendarChanged(id);
    return m_calendars[id];
}

Hash<int, CSingleCalendar>& CCalendar::Calendars() {
    MarkCalendarsChanged();
    return m_calendars;
}

void CCalendar::LoadCalendars() {
    loadCalendars();
    // Every index, whatever the hook changed and through whichever path. The change numbers
    // are the hook's own operations' (a load that replaced a calendar raised its number): a
    // storage layer keeps what it has just read as unchanged.
    m_workingTime->MarkAllChanged();
    m_zonedTime->MarkAllChanged();  // its entries point at the wall-clock indexes just dropped
}

}  // namespace workcal

// GetCalendarTimeList: the working intervals of a calendar inside a period, appended to a list as
// alternating starts and ends. The walk itself is the one all working-time queries share
// (service/IntervalWalk.h); the list adds the join with an interval that it already ends with.
#include <limits>

#include "service/Calendar.h"
#include "service/WorkingIntervalSink.h"

namespace workcal {

namespace {

class ListSink final : public CIntervalSink {
public:
    explicit ListSink(List<COleDateTime>& times) : m_times(times) {}
    void Add(const IntervalMoment& start, const IntervalMoment& end) override {
        m_times.AddTail(COleDateTime(start.dayCount));
        m_times.AddTail(COleDateTime(end.dayCount));
    }
    // The last moment goes, and the new end takes its place.
    void Extend(const IntervalMoment& end) override {
        m_times.RemoveTail();
        m_times.AddTail(COleDateTime(end.dayCount));
    }
    void AddRun(const IntervalRun& run) override {
        for (std::int64_t w = 0; w < run.weeks; ++w) {
            for (int i = 0; i < run.count; ++i) {
                m_times.AddTail(COleDateTime(run.Start(w, i).dayCount));
                m_times.AddTail(COleDateTime(run.End(w, i).dayCount));
            }
        }
    }

private:
    List<COleDateTime>& m_times;
};

}  // namespace

void CCalendar::GetCalendarTimeList(int calendarId, COleDateTime from, COleDateTime to,
                                    List<COleDateTime>& times) {
    // The list's last interval extends too; a last moment that is not valid equals nothing.
    double joinTo = std::numeric_limits<double>::quiet_NaN();
    if (!times.IsEmpty() && times.GetTail().GetStatus() == COleDateTime::valid) {
        joinTo = times.GetTail().m_dt;
    }
    ListSink sink(times);
    if (!walk(calendarId, from, to, joinTo, sink)) {
        times.AddTail(from);  // an unknown calendar works the whole period
        times.AddTail(to);
    }
}

}  // namespace workcal

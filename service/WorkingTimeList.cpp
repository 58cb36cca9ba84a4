// GetCalendarTimeList: the working intervals of a calendar inside a period, appended to a list as
// alternating starts and ends. The walk itself is the one all working-time queries share
// (service/IntervalWalk.h); the list adds the join with an interval that it already ends with.
#include "service/Calendar.h"
#include "service/IntervalWalk.h"

namespace {

class ListSink {
public:
    explicit ListSink(List<COleDateTime>& times) : m_times(times) {}
    void Add(const COleDateTime& start, const COleDateTime& end) {
        m_times.AddTail(start);
        m_times.AddTail(end);
    }
    void Extend(const COleDateTime& end) {
        m_times.RemoveTail();
        m_times.AddTail(end);
    }

private:
    List<COleDateTime>& m_times;
};

}  // namespace

void CCalendar::GetCalendarTimeList(int calendarId, COleDateTime from, COleDateTime to,
                                    List<COleDateTime>& times) {
    const CSingleCalendar* calendar = liveCalendar(calendarId);
    if (calendar == nullptr) {
        times.AddTail(from);  // an unknown calendar works the whole period
        times.AddTail(to);
        return;
    }
    ListSink sink(times);
    worktime::IntervalWalk<ListSink> walk(*calendar, from, to, sink);
    if (!times.IsEmpty()) {
        walk.JoinTo(times.GetTail());  // the list's last interval extends too
    }
    walk.Run();
}

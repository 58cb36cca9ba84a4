// The sources of a crew's sweep (internal to the library; not installed): a calendar's working
// time on the sweep's line of whole seconds (service/CrewSweep.h).
#pragma once

#include "service/Calendar.h"
#include "service/CrewSweep.h"

namespace worktime::crew {

// A floating calendar of `set`: its walk (CCalendar::WalkWorkingIntervals) on the wall-clock
// line, EpochSecondsOf each moment's date and second. The walk's runs of whole weeks become
// periodic pieces, everything between them plain ones; an id that names no calendar works
// nowhere.
class CFloatingSource final : public CSource {
public:
    CFloatingSource(const CCalendar& set, int id) : m_set(set), m_id(id) {}
    void Walk(Seconds from, Seconds to, Lane& lane) override;

private:
    const CCalendar& m_set;
    const int m_id;
};

}  // namespace worktime::crew

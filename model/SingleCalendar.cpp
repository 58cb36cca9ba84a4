#include "model/SingleCalendar.h"

namespace workcal {

void CSingleCalendar::operator=(const CSingleCalendar& other) {
    m_name = other.m_name;
    for (int i = 0; i < kGridCells; ++i) {
        m_grid[i] = other.m_grid[i];
    }
    for (int k = 0; k < kWeekdays; ++k) {
        m_days[k] = other.m_days[k];
    }
    m_exceptions = other.m_exceptions;
}

// An index outside the range gets a scratch object, reset on every such call, so that nothing
// outside the calendar is touched. The library never passes one.
CGridDay& CSingleCalendar::GetDay(int k) {
    if (k < 0 || k >= kWeekdays) {
        static CGridDay scratch;
        scratch = CGridDay();
        return scratch;
    }
    return m_days[k];
}

CGridCell& CSingleCalendar::Grid(int i) {
    if (i < 0 || i >= kGridCells) {
        static CGridCell scratch;
        scratch = CGridCell();
        return scratch;
    }
    return m_grid[i];
}

const CGridDay& CSingleCalendar::GetDay(int k) const {
    if (k < 0 || k >= kWeekdays) {
        static const CGridDay empty;
        return empty;
    }
    return m_days[k];
}

const CGridCell& CSingleCalendar::Grid(int i) const {
    if (i < 0 || i >= kGridCells) {
        static const CGridCell empty;
        return empty;
    }
    return m_grid[i];
}

}  // namespace workcal

// Reads and sets the private view state of a CCalendar for tests.
#pragma once

#include "service/Calendar.h"

namespace workcal {

// Relays each static call straight to a private member of the CCalendar passed in and keeps no
// state itself; the references from Font and Box are valid at most while that calendar lives.
class CCalendarTestAccess {
public:
    static int CurrentItem(const CCalendar& c) { return c.m_currentItem; }
    static void SetCurrentItem(CCalendar& c, int item) { c.m_currentItem = item; }
    static bool Focus(const CCalendar& c) { return c.m_focus; }
    static const LOGFONTW& Font(const CCalendar& c) { return c.m_font; }
    static const WorkShiftBox& Box(const CCalendar& c, int i) { return c.m_workShiftBoxes[i]; }
    static CRect BarRect(const CCalendar& c, const CRect& r, double start, double height) {
        return c.getBarRect(r, start, height);
    }
};

}  // namespace workcal

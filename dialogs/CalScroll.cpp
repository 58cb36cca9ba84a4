/*
 * Turns scroll actions into month changes on a calendar and places the thumb from that calendar's
 * current date. The date lives in the calendar, not in the bar: VScroll changes it there, then has
 * the dialog refresh. Until SetCalendar has run, the other methods return early.
 */
#include "dialogs/CalScroll.h"

#include "dialogs/DialogCalendar.h"

namespace workcal {

BEGIN_MESSAGE_MAP(CCalScroll, CScrollBar)
ON_WM_VSCROLL_REFLECT()
END_MESSAGE_MAP()

CCalScroll::CCalScroll() : m_calendar(nullptr), m_dialog(nullptr) {}

CCalScroll::~CCalScroll() = default;

void CCalScroll::SetCalendar(CCalendar* calendar, CDialogCalendar* dialog) {
    if (calendar == nullptr) {
        return;
    }
    m_calendar = calendar;
    m_dialog = dialog;
    // The range goes first, because a scroll bar clamps a new position to the range it has.
    SetScrollRange(0, 12 * calendar->GetNavigationYearCount(), TRUE);
    UpdatePosition();
}

void CCalScroll::UpdatePosition() {
    if (m_calendar == nullptr) {
        return;
    }
    const COleDateTime date = m_calendar->GetCurrentDate();
    // March 1991 with first year 1990 gives 12 * 1 + 3 = 15; VScroll turns 15 back into index 14,
    // one year on and month 14 % 12 + 1 = 3.
    SetScrollPos(12 * (date.GetYear() - m_calendar->GetFirstNavigationYear()) + date.GetMonth(),
                 TRUE);
}

void CCalScroll::VScroll(UINT code, UINT position) {
    if (m_calendar == nullptr || m_dialog == nullptr) {
        return;
    }
    switch (code) {
        case SB_LINEUP:
        case SB_PAGEUP:
            m_calendar->IncrementDate(-1);
            break;
        case SB_LINEDOWN:
        case SB_PAGEDOWN:
            m_calendar->IncrementDate(1);
            break;
        case SB_THUMBTRACK: {
            // Month index p - 1 from January of the first navigation year, divided with
            // truncation toward zero: position 0 gives month 0, which forms no date, and SetDate
            // ignores it.
            const int index = static_cast<int>(position) - 1;
            m_calendar->SetDate(COleDateTime(m_calendar->GetFirstNavigationYear() + index / 12,
                                             index % 12 + 1, 1, 0, 0, 0));
            break;
        }
        default:  // SB_THUMBPOSITION, SB_TOP, SB_BOTTOM, SB_ENDSCROLL
            break;
    }
    m_dialog->UpdateAll();
}

}  // namespace workcal

// CCalendarCanvas: the month grid control of the Calendar Editor (a static with SS_NOTIFY, so
// that it takes the mouse). It paints the current calendar's headers and grid through the
// double-buffered grid paint, and turns clicks and drags, with Shift and Ctrl, into the
// calendar's selection operations:
//   - a button-down takes the focus (re-reading Shift and Ctrl from the keyboard when the focus
//     came from another window), captures the mouse, clears the selection unless Shift or Ctrl
//     is down, and selects (Shift: extends to) the cell or weekday header under the mouse;
//   - moves while the button is down extend the range from the anchor to the item under the
//     mouse (the capture lets moves outside the control count), without a modifier showing
//     exactly that range;
//   - the button-up fills the time boxes with the shifts the selected days share.
// Every click, move while dragging and focus change repaints the whole control. The control
// does not own the calendar (the dialog sets m_calendar) and sends its parent no notification;
// it passes no key on and has no keyboard navigation.
#pragma once

#include "platform/ui/Controls.h"
#include "service/Calendar.h"

namespace workcal {

class CCalendarCanvas : public CStatic {
public:
    CCalendarCanvas();
    ~CCalendarCanvas() override;

    CCalendar* m_calendar;  // the calendar view drawn and edited; set by the dialog
    bool m_ctrlDown;        // the Ctrl key is down
    bool m_shiftDown;       // the Shift key is down
    bool m_dragging;        // the left button went down on the control and is not up yet

protected:
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnPaint();
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnRButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

    // The cell (0..41) and weekday header (0..6) under a client point, or -1 each.
    void hitTest(CPoint point, int& cell, int& header);
};

}  // namespace workcal

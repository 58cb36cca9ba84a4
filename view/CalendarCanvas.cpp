/*
 * Routes window messages to the calendar: key and focus handlers maintain the modifier flags, the
 * mouse handlers read them, and hitTest turns a point into the item to select. The selection
 * itself lives in the calendar, so a handler changes it there and invalidates, and OnPaint draws
 * the result. With no calendar set, the flags, focus and capture are still kept up.
 */
#include "view/CalendarCanvas.h"

#include "platform/ui/PaintDC.h"
#include "view/GridPaint.h"

namespace workcal {

BEGIN_MESSAGE_MAP(CCalendarCanvas, CStatic)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_PAINT()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

bool KeyDown(int virtualKey) {
    return (GetKeyState(virtualKey) & 0x8000) != 0;  // the high-order bit
}

}  // namespace

CCalendarCanvas::CCalendarCanvas()
    : m_calendar(nullptr), m_ctrlDown(false), m_shiftDown(false), m_dragging(false) {}

CCalendarCanvas::~CCalendarCanvas() = default;

// Callers check m_calendar first, as it is dereferenced here unchecked. Point and client rectangle
// must go through the same mapping, in which y grows upwards, so the client's bottom becomes
// negative.
void CCalendarCanvas::hitTest(CPoint point, int& cell, int& header) {
    // The drawing works in MM_HIMETRIC: the point and the client area go to its logical units.
    CClientDC dc(this);
    dc.SetMapMode(MM_HIMETRIC);
    dc.DPtoLP(&point);
    CRect client;
    GetClientRect(&client);
    dc.DPtoLP(&client);
    cell = m_calendar->GetCell(point, client);
    header = m_calendar->GetDay(point, client);
}

void CCalendarCanvas::OnLButtonDown(UINT /*flags*/, CPoint point) {
    // SetFocus returns the previous focus window; if that was this control, the flags kept by the
    // key handlers are already current.
    if (SetFocus() != this) {
        // Keys pressed while another window had the focus never reached this control.
        m_shiftDown = KeyDown(VK_SHIFT);
        m_ctrlDown = KeyDown(VK_CONTROL);
    }
    SetCapture();
    // Set before the null check, so that capture and flag go together until the button-up ends
    // both.
    m_dragging = true;
    if (m_calendar == nullptr) {
        return;
    }
    // Ctrl alone adds the item to the selection; with Shift and Ctrl both down, Shift decides
    // below and a range is extended.
    if (!m_shiftDown && !m_ctrlDown) {
        m_calendar->ClearAllSelections();
    }
    int cell = -1;
    int header = -1;
    hitTest(point, cell, header);
    if (cell >= 0) {
        if (m_shiftDown) {
            m_calendar->SelectToCell(cell, true);
        } else {
            m_calendar->SelectCell(cell, true);
        }
    }
    if (header >= 0) {
        if (m_shiftDown) {
            m_calendar->SelectToDay(header, true);
        } else {
            m_calendar->SelectDay(header, true);
        }
    }
    Invalidate(TRUE);
}

void CCalendarCanvas::OnMouseMove(UINT /*flags*/, CPoint point) {
    if (!m_dragging || m_calendar == nullptr) {
        return;
    }
    int cell = -1;
    int header = -1;
    hitTest(point, cell, header);
    const bool extend = m_shiftDown || m_ctrlDown;
    // A range grows from the anchor only when the anchor is of the same kind as the item.
    if (cell >= 0 && m_calendar->IsCellValid(cell) && m_calendar->IsCellCurrent()) {
        // SelectToCell only adds marks, and clearing keeps the anchor. From anchor 10, a drag to 3
        // and then 20 leaves 10 to 20 selected, but 3 to 20 with a modifier down. Over a cell that
        // fails the checks above, the last range stays.
        if (!extend) {
            m_calendar->ClearAllSelections();
        }
        m_calendar->SelectToCell(cell, true);
    }
    if (header >= 0 && m_calendar->IsDayValid(header) && m_calendar->IsDayCurrent()) {
        if (!extend) {
            m_calendar->ClearAllSelections();
        }
        m_calendar->SelectToDay(header, true);
    }
    Invalidate(TRUE);
}

void CCalendarCanvas::OnLButtonUp(UINT /*flags*/, CPoint /*point*/) {
    ReleaseCapture();
    m_dragging = false;
    if (m_calendar != nullptr) {
        // Done once here rather than at each move, so the boxes change only when the range is
        // final.
        m_calendar->UpdateWorkShiftBoxes();
    }
}

void CCalendarCanvas::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    PaintCalendarGrid(m_calendar, &dc, client);
}

void CCalendarCanvas::OnKeyDown(UINT key, UINT /*repeat*/, UINT /*flags*/) {
    if (key == VK_SHIFT) {
        m_shiftDown = true;
    } else if (key == VK_CONTROL) {
        m_ctrlDown = true;
    }
}

void CCalendarCanvas::OnKeyUp(UINT key, UINT /*repeat*/, UINT /*flags*/) {
    if (key == VK_SHIFT) {
        m_shiftDown = false;
    } else if (key == VK_CONTROL) {
        m_ctrlDown = false;
    }
}

void CCalendarCanvas::OnSetFocus(CWnd* oldWnd) {
    if (m_calendar != nullptr) {
        // The grid frames the current item only while the calendar has the focus, hence the
        // repaint.
        m_calendar->SetFocus(true);
    }
    Invalidate(TRUE);
    CStatic::OnSetFocus(oldWnd);
}

void CCalendarCanvas::OnKillFocus(CWnd* newWnd) {
    // Key releases now go to another window, so a flag left set would stick.
    m_ctrlDown = false;
    m_shiftDown = false;
    if (m_calendar != nullptr) {
        m_calendar->SetFocus(false);
    }
    Invalidate(TRUE);
    CStatic::OnKillFocus(newWnd);
}

void CCalendarCanvas::OnRButtonDown(UINT flags, CPoint point) {
    SetFocus();
    CStatic::OnRButtonDown(flags, point);
}

}  // namespace workcal

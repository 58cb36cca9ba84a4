// CCalScroll: the vertical scroll bar beside the Calendar Editor's month grid. Its position
// stands for the month shown within the calendar's navigation years (1990..2029 unless the host
// set others): month m of year y is 12 * (y - first year) + m, so 1..12 x years are January of
// the first year .. December of the last (1..480 by default) and 0 is no month. The arrows and
// page areas step the month by one (within those years), dragging the thumb shows the month
// under it; after every scroll action, whatever its code, the dialog brings its lists, the grid
// and the thumb up to date (UpdateAll). Both pointers are set once by the dialog and not owned;
// while either is null the bar ignores scrolling.
#pragma once

#include "platform/ui/Controls.h"
#include "service/Calendar.h"

namespace workcal {

class CDialogCalendar;

class CCalScroll : public CScrollBar {
public:
    CCalScroll();
    ~CCalScroll() override;

    // Ignored for a null calendar; else keeps both pointers, sets the range 0..12 x the
    // navigation years and the position of the month shown.
    void SetCalendar(CCalendar* calendar, CDialogCalendar* dialog);
    // Moves the thumb to the month of the calendar's current date.
    void UpdatePosition();

    CCalendar* m_calendar;      // the view whose month is shown and stepped
    CDialogCalendar* m_dialog;  // told to refresh after scrolling

protected:
    void VScroll(UINT code, UINT position);

    DECLARE_MESSAGE_MAP()
};

}  // namespace workcal

// How the grid control paints a calendar's month view: under MM_HIMETRIC, through an off-screen
// bitmap and one BitBlt (so that a repaint at every mouse move of a drag does not flicker), on
// the button-face colour. Hosts that draw the grid elsewhere (a picture, a print) use it too.
#pragma once

#include "platform/Geometry.h"
#include "platform/gdi/DC.h"
#include "service/Calendar.h"

namespace workcal {

// Paints `client` (device pixels of `dc`) with the calendar's headers and grid; a null calendar
// paints the background alone. A printing or metafile context is drawn into directly.
void PaintCalendarGrid(CCalendar* calendar, CDC* dc, const CRect& client);

}  // namespace workcal

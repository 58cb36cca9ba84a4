// CLegendCanvas: one swatch of the Calendar Editor's legend (a static with WS_BORDER and
// SS_SUNKEN), painted by the calendar's DrawLegend over its client area. The dialog sets both
// members before the first paint; without a calendar only the erased background shows.
#pragma once

#include "platform/ui/Controls.h"
#include "service/Calendar.h"

namespace workcal {

class CLegendCanvas : public CStatic {
public:
    CLegendCanvas();
    ~CLegendCanvas() override;

    DataCalendar::LegendType m_type;  // the swatch painted; set by the dialog, not here
    CCalendar* m_calendar;            // the object whose DrawLegend paints it; set by the dialog

protected:
    void OnPaint();

    DECLARE_MESSAGE_MAP()
};

}  // namespace workcal

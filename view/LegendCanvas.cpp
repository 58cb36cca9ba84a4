#include "view/LegendCanvas.h"

#include "platform/ui/PaintDC.h"

namespace workcal {

BEGIN_MESSAGE_MAP(CLegendCanvas, CStatic)
ON_WM_PAINT()
END_MESSAGE_MAP()

// m_type stays unset: it is read only once the dialog has set it together with m_calendar.
CLegendCanvas::CLegendCanvas()
    : m_calendar(nullptr) {}  // NOLINT(cppcoreguidelines-pro-type-member-init)

CLegendCanvas::~CLegendCanvas() = default;

void CLegendCanvas::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    if (m_calendar != nullptr) {
        m_calendar->DrawLegend(&dc, client, m_type);
    }
}

}  // namespace workcal

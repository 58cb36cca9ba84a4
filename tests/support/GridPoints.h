// Where the grid's cells and weekday headers lie on a calendar canvas, for input in tests.
#pragma once

#include <map>

#include "platform/ui/PaintDC.h"
#include "view/CalendarCanvas.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

// The middle of each grid cell (0..41) and weekday header (42..48) in the canvas's client
// pixels.
inline std::map<int, CPoint> GridPoints(CCalendarCanvas& canvas) {
    CRect client;
    canvas.GetClientRect(&client);
    CClientDC dc(&canvas);
    dc.SetMapMode(MM_HIMETRIC);
    CRect view(client);
    dc.DPtoLP(&view);
    const auto middle = [&dc](CRect box) {
        dc.LPtoDP(&box);
        box.NormalizeRect();
        return box.CenterPoint();
    };
    std::map<int, CPoint> points;
    for (int i = 0; i < MonthGrid::kCells; ++i) {
        points[i] = middle(MonthGrid::CellBox(view, i));
    }
    for (int k = 0; k < MonthGrid::kColumns; ++k) {
        points[42 + k] = middle(MonthGrid::HeaderBox(view, k));
    }
    return points;
}

}  // namespace workcal

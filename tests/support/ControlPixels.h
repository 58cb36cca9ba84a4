// What a control shows in a grab of its window, compared pixel by pixel with what the drawing
// renders for it: the grid control against CCalendar::Draw and the legend swatches against
// DrawLegend, each drawn into an image of the control's client size as the control paints.
#pragma once

#include <QImage>

#include "service/Calendar.h"
#include "support/Images.h"
#include "support/UiTesting.h"

namespace workcal {

// The control's client pixels in `shot` (a grab of its window) against `reference`. On a screen
// with a device pixel ratio r the control keeps its 96-dpi pixels and each becomes an r x r
// block of the same colour (no smoothing).
inline PixelDiff CompareControlPixels(const QImage& shot, CWnd& control, CDC& reference) {
    PixelDiff diff;
    const int ratio = static_cast<int>(shot.devicePixelRatio());
    const CSize size = reference.GetDeviceSize();
    for (int y = 0; y < size.cy; ++y) {
        for (int x = 0; x < size.cx; ++x) {
            const QPoint p = InWindow(control, CPoint(x, y)) * ratio;
            const COLORREF theirs = DevicePixel(reference, x, y);
            for (int i = 0; i < ratio * ratio; ++i) {
                const QRgb c = shot.pixel(p + QPoint(i % ratio, i / ratio));
                const COLORREF ours = RGB(qRed(c), qGreen(c), qBlue(c));
                if (ours != theirs && diff.count++ == 0) {
                    diff = PixelDiff{1, x, y, ours, theirs};
                }
            }
        }
    }
    return diff;
}

// Draws `set`'s month view as the grid control `canvas` paints it: on the button face, in
// MM_HIMETRIC over the client area.
inline bool DrawGridOf(CCalendar& set, CWnd& canvas, CDC& grid) {
    CRect client;
    canvas.GetClientRect(&client);
    if (!grid.CreateImage(client.Width(), client.Height())) {
        return false;
    }
    grid.SetMapMode(MM_HIMETRIC);
    CRect logical(client);
    grid.DPtoLP(&logical);
    CBrush face(GetSysColor(COLOR_BTNFACE));
    grid.FillRect(&logical, &face);
    set.Draw(&grid, logical);
    return true;
}

// Draws the legend swatch `type` as the legend control `swatch` paints it.
inline bool DrawLegendOf(CCalendar& set, CWnd& swatch, DataCalendar::LegendType type, CDC& legend) {
    CRect client;
    swatch.GetClientRect(&client);
    if (!legend.CreateImage(client.Width(), client.Height())) {
        return false;
    }
    legend.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    set.DrawLegend(&legend, client, type);
    return true;
}

}  // namespace workcal

// The pixel rules of the platform's pens, apart from any device context or drawing surface.
// Each function turns a path of device pixels into spans: rectangles of whole pixels that
// together cover exactly the pixels the pen paints. Spans may overlap and are appended in no
// promised order; a device context fills them in the pen's colour.
#pragma once

#include <vector>

#include "platform/Geometry.h"

namespace workcal {

namespace Raster {

// Pixels x0..x1-1 by y0..y1-1; never empty.
struct Span {
    int x0, y0, x1, y1;
};
using Spans = std::vector<Span>;

// A one-pixel pen: the pixels a Bresenham walk visits from each point to the next, each segment
// without its end (the next segment starts there); the very last point only when `lastPixel`
// (or when the path is a single point). Horizontal and vertical runs come as one span each.
void AppendThinPath(const std::vector<CPoint>& points, bool lastPixel, Spans& out);

// True when every segment of the path is horizontal or vertical (and there is one at least).
bool IsStraight(const std::vector<CPoint>& points);

// A pen `width` pixels wide (2 or more): every pixel whose centre lies within (width - 1) / 2 of
// the path, which gives round ends and joins, as the platform's geometric pens draw them. An
// even width has its extra pixel on the top and left side of the path.
void AppendWidePath(const std::vector<CPoint>& points, int width, Spans& out);

// The same pixels as AppendWidePath for a straight path, as bands and round ends per segment
// without visiting the pixels one by one.
void AppendWideStraightPath(const std::vector<CPoint>& points, int width, Spans& out);

// The pixels of a solid pen of `width` device pixels along the path: the one-pixel walk, the
// straight bands or the general wide path, whichever applies.
void AppendPenPath(const std::vector<CPoint>& points, int width, bool lastPixel, Spans& out);

// Whether pixel (x, y) of the 8 x 8 pattern of hatch style `hatch` (HS_...) is a hatch line
// pixel; x and y in 0..7.
bool HatchPixel(int hatch, int x, int y);

// The hatch line pixels of `area` for a hatch pattern whose pixel (0, 0) lies at `origin` (the
// brush origin) and repeats every 8 pixels; the gaps are left out.
void AppendHatch(const Span& area, int hatch, CPoint origin, Spans& out);

}  // namespace Raster

}  // namespace workcal

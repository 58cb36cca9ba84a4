/*
 * Works out which whole pixels a pen path or a hatch pattern covers and appends them to the
 * caller's list as rectangles. AppendPenPath chooses among three methods: a Bresenham walk for
 * thin pens, bands for wide paths of horizontal and vertical segments, and a distance test per
 * pixel for other wide paths. The two wide methods share ReachOf and ShiftOf, which keeps their
 * pixels the same. No state is kept between calls, and the output list is only added to.
 */
#include "platform/gdi/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/gdi/GdiObjects.h"

namespace workcal {

namespace Raster {

namespace {

// Drops empty rectangles, which keeps the rule that a Span is never empty. Callers rely on it when
// trimming leaves nothing.
void Append(Spans& out, int x0, int y0, int x1, int y1) {
    if (x1 > x0 && y1 > y0) {
        out.push_back({x0, y0, x1, y1});
    }
}

// The distance from the path within which a pixel's centre is painted, and how far the path
// lies above and left of the pixel centres (half a pixel for even widths).
double ReachOf(int width) {
    // Width 3 gives 1.0 and width 4 gives 1.5. The tiny addition keeps pixels that lie exactly at
    // the limit from being lost to rounding.
    return (width - 1) / 2.0 + 1e-9;
}
double ShiftOf(int width) {
    return width % 2 == 0 ? 0.5 : 0.0;
}

}  // namespace

void AppendThinPath(const std::vector<CPoint>& points, bool lastPixel, Spans& out) {
    if (points.empty()) {
        return;
    }
    for (size_t s = 0; s + 1 < points.size(); ++s) {
        int x = points[s].x;
        int y = points[s].y;
        const int x1 = points[s + 1].x;
        const int y1 = points[s + 1].y;
        const int dx = std::abs(x1 - x);
        const int dy = -std::abs(y1 - y);
        const int sx = x < x1 ? 1 : -1;
        const int sy = y < y1 ? 1 : -1;
        // A repeated point adds no pixels of its own.
        if (dx == 0 && dy == 0) {
            continue;
        }
        if (dy == 0 || dx == 0) {
            // A straight run as one span, its end left out.
            Span run{std::min(x, x1), std::min(y, y1), std::max(x, x1) + 1, std::max(y, y1) + 1};
            // The end pixel is taken off on the side the segment runs towards. From x = 2 to 5 the
            // run 2..5 becomes 2..4; from 5 to 2 it becomes 3..5.
            if (dy == 0) {
                (sx > 0 ? run.x1 : run.x0) += sx > 0 ? -1 : 1;
            } else {
                (sy > 0 ? run.y1 : run.y0) += sy > 0 ? -1 : 1;
            }
            Append(out, run.x0, run.y0, run.x1, run.y1);
            continue;
        }
        // dy is held negative, so the error starts at dx - |dy|. From (0,0) to (3,1) it starts at
        // 2 and the walk paints (0,0), (1,0) and (2,1), then stops at the end point without
        // painting it.
        int error = dx + dy;
        while (x != x1 || y != y1) {
            Append(out, x, y, x + 1, y + 1);
            const int e2 = 2 * error;
            if (e2 >= dy) {
                error += dy;
                x += sx;
            }
            if (e2 <= dx) {
                error += dx;
                y += sy;
            }
        }
    }
    if (lastPixel || points.size() == 1) {
        Append(out, points.back().x, points.back().y, points.back().x + 1, points.back().y + 1);
    }
}

bool IsStraight(const std::vector<CPoint>& points) {
    // A path of one point or none is not straight, so AppendPenPath sends a wide single point to
    // AppendWidePath, which paints a disc.
    bool straight = points.size() > 1;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        straight = straight && (points[i].x == points[i + 1].x || points[i].y == points[i + 1].y);
    }
    return straight;
}

void AppendWideStraightPath(const std::vector<CPoint>& points, int width, Spans& out) {
    const double reach = ReachOf(width);
    const double shift = ShiftOf(width);
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const bool horizontal = points[i].y == points[i + 1].y;
        // Along: the segment's extent; across: its position.
        const int from0 = horizontal ? points[i].x : points[i].y;
        const int to0 = horizontal ? points[i + 1].x : points[i + 1].y;
        // With an even width the path moves half a pixel up and left. Width 4 at y = 10 lies at
        // 9.5 with reach 1.5, so it covers rows 8 to 11.
        const double a0 = std::min(from0, to0) - shift;
        const double a1 = std::max(from0, to0) - shift;
        const double across = (horizontal ? points[i].y : points[i].x) - shift;
        const int first = static_cast<int>(std::ceil(a0 - reach));
        const int last = static_cast<int>(std::floor(a1 + reach));
        for (int along = first; along <= last; ++along) {
            // Beyond the segment's ends the band narrows to a half circle.
            const double outside = along < a0 ? a0 - along : along > a1 ? along - a1 : 0.0;
            // By Pythagoras, half the band's thickness at this distance past the end. With width 5
            // the reach is 2: one pixel beyond the end gives about 1.73, so 3 pixels across, and
            // two beyond gives 1 pixel. The max guards the root against a negative value from
            // rounding.
            const double half = std::sqrt(std::max(0.0, reach * reach - outside * outside));
            const int from = static_cast<int>(std::ceil(across - half));
            const int to = static_cast<int>(std::floor(across + half));
            // Inside the segment every column is the same: one span for all of them.
            int run = 1;
            if (outside == 0.0) {
                while (along + run <= last && along + run <= a1) {
                    ++run;
                }
            }
            if (horizontal) {
                Append(out, along, from, along + run, to + 1);
            } else {
                Append(out, from, along, to + 1, along + run);
            }
            // The loop's own step adds the last 1.
            along += run - 1;
        }
    }
}

void AppendWidePath(const std::vector<CPoint>& points, int width, Spans& out) {
    if (points.empty()) {
        return;
    }
    const double reach = ReachOf(width);
    const double shift = ShiftOf(width);
    const double reach2 = reach * reach;
    // Whole pixels by which the box must grow to hold everything within reach.
    const int margin = static_cast<int>(std::ceil(reach));
    int minX = points[0].x, maxX = points[0].x, minY = points[0].y, maxY = points[0].y;
    for (const CPoint& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Compares squared distances to the nearest point of each segment. Clamping t to 0..1 makes
    // the ends round, and a segment of length zero counts as a point.
    auto near = [&](int px, int py) {
        if (points.size() == 1) {
            const double dx = px - points[0].x + shift, dy = py - points[0].y + shift;
            return dx * dx + dy * dy <= reach2;
        }
        for (size_t s = 0; s + 1 < points.size(); ++s) {
            const double ax = points[s].x - shift, ay = points[s].y - shift;
            const double bx = points[s + 1].x - shift, by = points[s + 1].y - shift;
            const double vx = bx - ax, vy = by - ay;
            const double length2 = vx * vx + vy * vy;
            double t = length2 > 0 ? ((px - ax) * vx + (py - ay) * vy) / length2 : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double dx = px - (ax + t * vx), dy = py - (ay + t * vy);
            if (dx * dx + dy * dy <= reach2) {
                return true;
            }
        }
        return false;
    };
    // Row by row over the path's box grown by the reach, in runs of painted pixels.
    for (int y = minY - margin; y <= maxY + margin; ++y) {
        int runStart = 0;
        bool inRun = false;
        // One column beyond the box is visited, where hit is forced false, so that a run still
        // open at the right edge is closed.
        for (int x = minX - margin; x <= maxX + margin + 1; ++x) {
            const bool hit = x <= maxX + margin && near(x, y);
            if (hit && !inRun) {
                runStart = x;
                inRun = true;
            } else if (!hit && inRun) {
                Append(out, runStart, y, x, y + 1);
                inRun = false;
            }
        }
    }
}

bool HatchPixel(int hatch, int x, int y) {
    switch (hatch) {
        case HS_HORIZONTAL:
            return y == 7;
        case HS_VERTICAL:
            return x == 7;
        case HS_FDIAGONAL:
            return x == y;
        case HS_BDIAGONAL:
            // With x and y in 0..7 the sum is at most 14, so only a sum of 7 matches: the diagonal
            // from bottom left to top right.
            return (x + y) % 8 == 7;
        case HS_CROSS:
            return x == 7 || y == 7;
        case HS_DIAGCROSS:
            return x == y || (x + y) % 8 == 7;
        default:
            return false;
    }
}

void AppendHatch(const Span& area, int hatch, CPoint origin, Spans& out) {
    // Pattern coordinates of a pixel: its offset from the origin, modulo 8 (in 0..7 for
    // negative offsets too).
    auto phase = [](int v, int o) { return ((v - o) % 8 + 8) % 8; };
    for (int y = area.y0; y < area.y1; ++y) {
        // For a pixel at -3 and an origin of 0 the phase is -3 + 8 = 5.
        const int py = phase(y, origin.y);
        int runStart = 0;
        bool inRun = false;
        // As in AppendWidePath, the extra column at x1 closes an open run.
        for (int x = area.x0; x <= area.x1; ++x) {
            const bool on = x < area.x1 && HatchPixel(hatch, phase(x, origin.x), py);
            if (on && !inRun) {
                runStart = x;
                inRun = true;
            } else if (!on && inRun) {
                Append(out, runStart, y, x, y + 1);
                inRun = false;
            }
        }
    }
}

void AppendPenPath(const std::vector<CPoint>& points, int width, bool lastPixel, Spans& out) {
    // Widths of 0 and below also take the thin walk. lastPixel matters only there; the wide
    // methods always paint their ends.
    if (width <= 1) {
        AppendThinPath(points, lastPixel, out);
    } else if (IsStraight(points)) {
        AppendWideStraightPath(points, width, out);
    } else {
        AppendWidePath(points, width, out);
    }
}

}  // namespace Raster

}  // namespace workcal

// The pens' pixel rules on their own: spans checked as pixel sets, with no device context and no
// drawing surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Raster.h"

namespace workcal {

namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// The pixels the spans cover; every span must hold at least one pixel.
Pixels Covered(const Raster::Spans& spans) {
    Pixels pixels;
    for (const Raster::Span& s : spans) {
        EXPECT_LT(s.x0, s.x1);
        EXPECT_LT(s.y0, s.y1);
        for (int y = s.y0; y < s.y1; ++y) {
            for (int x = s.x0; x < s.x1; ++x) {
                pixels.insert({x, y});
            }
        }
    }
    return pixels;
}

// A picture, one string per row from y = 0: 'x' is a painted pixel.
Pixels Picture(const std::vector<std::string>& rows) {
    Pixels pixels;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < rows[y].size(); ++x) {
            if (rows[y][x] == 'x') {
                pixels.insert({static_cast<int>(x), static_cast<int>(y)});
            }
        }
    }
    return pixels;
}

TEST(Raster, PensPaintThesePixels) {
    struct Case {
        const char* name;
        std::vector<CPoint> path;
        int width;
        bool lastPixel;
        std::vector<std::string> picture;
    };
    const Case cases[] = {
        {"a one-pixel run leaves its end out", {{1, 1}, {6, 1}}, 1, false, {"", ".xxxxx"}},
        {"and so does a run drawn backwards", {{6, 1}, {1, 1}}, 1, false, {"", "..xxxxx"}},
        {"the last point only when asked", {{1, 0}, {1, 3}}, 1, true, {".x", ".x", ".x", ".x"}},
        {"a single point is one pixel", {{2, 1}}, 1, false, {"", "..x"}},
        {"a one-pixel diagonal", {{0, 4}, {4, 0}}, 1, false, {"", "...x", "..x", ".x", "x"}},
        {"a shallow one-pixel line steps like Bresenham's walk",
         {{0, 0}, {6, 2}},
         1,
         false,
         {"xx", "..xxx", ".....x"}},
        {"joined segments share their corner pixel once",
         {{0, 0}, {3, 0}, {3, 3}},
         1,
         true,
         {"xxxx", "...x", "...x", "...x"}},
        {"three pixels wide: a band with round ends",
         {{2, 2}, {6, 2}},
         3,
         false,
         {"", "..xxxxx", ".xxxxxxx", "..xxxxx"}},
        {"two pixels wide: the extra pixel above the path",
         {{2, 2}, {6, 2}},
         2,
         false,
         {"", "..xxxx", "..xxxx"}},
        {"three pixels wide and vertical",
         {{2, 1}, {2, 3}},
         3,
         false,
         {"..x", ".xxx", ".xxx", ".xxx", "..x"}},
        {"a wide dot", {{2, 2}}, 3, false, {"", "..x", ".xxx", "..x"}},
        {"a wide diagonal",
         {{1, 1}, {4, 4}},
         3,
         false,
         {".x", "xxx", ".xxx", "..xxx", "...xxx", "....x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Raster::Spans spans;
        Raster::AppendPenPath(c.path, c.width, c.lastPixel, spans);
        EXPECT_EQ(Covered(spans), Picture(c.picture));
    }
}

// Every one-pixel segment in every direction: as many pixels as its longer side (its end left
// out), starting at its start, each a king's step from the last and within half a pixel of the
// ideal line across the shorter side.
TEST(Raster, OnePixelLinesFollowTheIdealLine) {
    for (int dx = -7; dx <= 7; ++dx) {
        for (int dy = -7; dy <= 7; ++dy) {
            if (dx == 0 && dy == 0) {
                continue;
            }
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
            const CPoint from(20, 20);
            const CPoint to(20 + dx, 20 + dy);
            Raster::Spans spans;
            Raster::AppendThinPath({from, to}, false, spans);
            const Pixels pixels = Covered(spans);
            const int steps = std::max(std::abs(dx), std::abs(dy));
            ASSERT_EQ(static_cast<int>(pixels.size()), steps);
            EXPECT_TRUE(pixels.count({from.x, from.y}));
            EXPECT_FALSE(pixels.count({to.x, to.y}));
            for (const auto& [x, y] : pixels) {
                const bool xMajor = std::abs(dx) >= std::abs(dy);
                const double t = xMajor ? double(x - from.x) / dx : double(y - from.y) / dy;
                EXPECT_GE(t, 0.0);
                EXPECT_LT(t, 1.0);
                const double ideal = xMajor ? from.y + t * dy : from.x + t * dx;
                EXPECT_LE(std::abs((xMajor ? y : x) - ideal), 0.5 + 1e-9) << x << "," << y;
            }
            Raster::Spans withEnd;
            Raster::AppendThinPath({from, to}, true, withEnd);
            Pixels expected = pixels;
            expected.insert({to.x, to.y});
            EXPECT_EQ(Covered(withEnd), expected);
        }
    }
}

// The straight bands are a shortcut: for any path of horizontal and vertical segments they
// paint exactly what the general wide pen paints.
TEST(Raster, StraightBandsPaintWhatTheGeneralWidePenPaints) {
    const std::vector<std::vector<CPoint>> paths = {
        {{10, 10}, {40, 10}, {40, 30}, {10, 30}, {10, 10}},  // a closed frame
        {{10, 40}, {40, 40}},                                // open, left to right
        {{30, 35}, {30, 5}},                                 // vertical, upwards
        {{5, 5}, {20, 5}, {20, 25}, {35, 25}},               // steps
        {{12, 12}, {12, 12}},                                // no length
    };
    for (int width = 2; width <= 8; ++width) {
        for (size_t p = 0; p < paths.size(); ++p) {
            SCOPED_TRACE("width " + std::to_string(width) + ", path " + std::to_string(p));
            ASSERT_TRUE(Raster::IsStraight(paths[p]));
            Raster::Spans bands;
            Raster::AppendWideStraightPath(paths[p], width, bands);
            Raster::Spans general;
            Raster::AppendWidePath(paths[p], width, general);
            EXPECT_EQ(Covered(bands), Covered(general));
        }
    }
    EXPECT_FALSE(Raster::IsStraight({{0, 0}, {3, 4}}));
    EXPECT_FALSE(Raster::IsStraight({{0, 0}}));
}

// Hatch lines are placed by the brush origin, also for areas that begin left of or above it.
TEST(Raster, HatchesRepeatEveryEightPixelsFromTheBrushOrigin) {
    Raster::Spans diagonal;
    Raster::AppendHatch({0, 0, 10, 3}, HS_BDIAGONAL, CPoint(2, 0), diagonal);
    EXPECT_EQ(Covered(diagonal), Picture({".x.......x", "x.......x.", ".......x.."}));
    Raster::Spans cross;
    Raster::AppendHatch({0, 0, 9, 9}, HS_CROSS, CPoint(0, 0), cross);
    EXPECT_EQ(Covered(cross).size(), 17u);  // row 7 and column 7
    EXPECT_EQ(cross.size(), 9u);            // the row as one span
    for (int hatch = HS_HORIZONTAL; hatch <= HS_DIAGCROSS; ++hatch) {
        SCOPED_TRACE(hatch);
        const Raster::Span area{-5, -3, 13, 11};
        Raster::Spans at;
        Raster::AppendHatch(area, hatch, CPoint(3, -2), at);
        Raster::Spans shifted;
        Raster::AppendHatch(area, hatch, CPoint(3 - 16, -2 + 8), shifted);
        EXPECT_EQ(Covered(at), Covered(shifted));
        for (const auto& [x, y] : Covered(at)) {
            EXPECT_TRUE(x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1);
        }
    }
}

}  // namespace

}  // namespace workcal

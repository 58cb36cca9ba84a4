// The device context against the reference renders of the platform's GDI: each case is drawn
// again into a 64 x 48 image and compared pixel by pixel (text by the bounding box of its ink).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "support/Images.h"
#include "support/TestData.h"

namespace workcal {

namespace {

// Redraws named cases and holds them against stored reference images of the same name. Shapes and
// hatches go through PixelCases and ComparePixels, text is compared only by the box of its dark
// pixels, and coordinate conversion is checked against a table of numbers. A case gets a fresh
// context, so it may leave mapping, background or stock objects changed. Adding a case takes both
// an entry here and its image under gdi/.
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kSilver = RGB(192, 192, 192);
const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kBlack = RGB(0, 0, 0);

void GreyOutlinedSilverRectangle(CDC& dc, int l, int t, int r, int b) {
    CPen pen(PS_SOLID, 1, kGrey);
    CBrush brush(kSilver);
    // The previous objects are kept and put back because the pen and brush are locals and end with
    // this function.
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    dc.Rectangle(l, t, r, b);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

// The yellow ground tells the modes apart: an opaque hatch covers it with white between the lines,
// a transparent one leaves it showing. The origin shifts the lines within the same area.
void Hatch(CDC& dc, int mode, int orgX, int orgY) {
    const CRect area(5, 3, 45, 35);
    CBrush yellow(kYellow);
    dc.FillRect(&area, &yellow);
    CBrush hatch(HS_BDIAGONAL, kGrey);
    dc.SetBkColor(RGB(255, 255, 255));
    dc.SetBkMode(mode);
    dc.SetBrushOrg(orgX, orgY);
    dc.FillRect(&area, &hatch);
}

// Runs draw while the pen is selected and puts the old pen back before this one is destroyed. The
// style comes last so that the usual solid pen needs no argument.
void ThreePixelPen(CDC& dc, const std::function<void()>& draw, int style = PS_SOLID) {
    CPen pen(style, 3, kBlack);
    CPen* old = dc.SelectObject(&pen);
    draw();
    dc.SelectObject(old);
}

// The table is built on the first call and then kept. A key is also the file name of the reference
// image and the trace shown on failure.
const std::map<std::string, std::function<void(CDC&)>>& PixelCases() {
    static const std::map<std::string, std::function<void(CDC&)>> cases = {
        {"rect_mmtext", [](CDC& dc) { GreyOutlinedSilverRectangle(dc, 2, 2, 20, 15); }},
        {"rect_mmtext_null_pen",
         [](CDC& dc) {
             CBrush brush(kSilver);
             // Stock objects come back as the base type, so the cast below is needed to select the
             // old pen again. It holds because selecting a pen returns a pen.
             CGdiObject* oldPen = dc.SelectStockObject(NULL_PEN);
             CBrush* oldBrush = dc.SelectObject(&brush);
             dc.Rectangle(2, 2, 20, 15);
             dc.SelectObject(static_cast<CPen*>(oldPen));
             dc.SelectObject(oldBrush);
         }},
        {"fillrect_solid",
         [](CDC& dc) {
             CBrush brush(kSilver);
             const CRect r(2, 2, 20, 15);
             dc.FillRect(&r, &brush);
         }},
        {"hatch_opaque_org0_0", [](CDC& dc) { Hatch(dc, OPAQUE, 0, 0); }},
        {"hatch_transparent_org0_0", [](CDC& dc) { Hatch(dc, TRANSPARENT, 0, 0); }},
        {"hatch_opaque_org3_5", [](CDC& dc) { Hatch(dc, OPAQUE, 3, 5); }},
        {"hatch_transparent_org3_5", [](CDC& dc) { Hatch(dc, TRANSPARENT, 3, 5); }},
        {"hatch_opaque_org2_0", [](CDC& dc) { Hatch(dc, OPAQUE, 2, 0); }},
        {"polyline_w3_frame",
         [](CDC& dc) {
             ThreePixelPen(dc, [&] {
                 // Polyline does not close a figure, so the first corner is repeated as the fifth
                 // point.
                 const POINT frame[] = {{10, 10}, {40, 10}, {40, 30}, {10, 30}, {10, 10}};
                 dc.Polyline(frame, 5);
             });
         }},
        {"polyline_w3_open",
         [](CDC& dc) {
             ThreePixelPen(dc, [&] {
                 const POINT line[] = {{10, 40}, {40, 40}};
                 dc.Polyline(line, 2);
             });
         }},
        {"rect_w3",
         [](CDC& dc) {
             ThreePixelPen(dc, [&] {
                 // Without the null brush, Rectangle would also fill the inside. It stays selected
                 // after the case, which needs no undoing because the context is not used again
                 // and stock objects are not destroyed.
                 dc.SelectStockObject(NULL_BRUSH);
                 dc.Rectangle(10, 10, 40, 30);
             });
         }},
        {"rect_w3_insideframe",
         [](CDC& dc) {
             // The same rectangle as rect_w3, but this style draws the wide outline inside the
             // bounds instead of centring it on the edge.
             ThreePixelPen(
                 dc,
                 [&] {
                     dc.SelectStockObject(NULL_BRUSH);
                     dc.Rectangle(10, 10, 40, 30);
                 },
                 PS_INSIDEFRAME);
         }},
        {"rect_himetric96_anisotropic",
         [](CDC& dc) {
             // The mode is set first, because extents have no effect in a fixed mapping. 2540
             // units become 96 pixels with y upwards, so 53 gives 2.003, 529 gives 19.99 and 397
             // gives 15.005: the rectangle (2, 2, 20, 15) of the plain case.
             dc.SetMapMode(MM_ANISOTROPIC);
             dc.SetWindowExt(2540, 2540);
             dc.SetViewportExt(96, -96);
             GreyOutlinedSilverRectangle(dc, 53, -53, 529, -397);
         }},
        {"rect_mm_himetric_native",
         [](CDC& dc) {
             // The same logical rectangle, with the scale left to the built-in mapping instead of
             // the extents.
             dc.SetMapMode(MM_HIMETRIC);
             GreyOutlinedSilverRectangle(dc, 53, -53, 529, -397);
         }},
    };
    return cases;
}

TEST(GoldenGdi, ShapesAndHatchesMatchTheReferencePixels) {
    for (const auto& [name, draw] : PixelCases()) {
        SCOPED_TRACE(name);
        PngImage reference(TestDataPath("gdi/" + name + ".png"));
        ASSERT_TRUE(reference.Ok());
        CDC dc;
        // The size follows the reference, so both images have the same coordinates.
        ASSERT_TRUE(dc.CreateImage(reference.Width(), reference.Height()));
        draw(dc);
        const PixelDiff diff = ComparePixels(dc, reference);
        EXPECT_EQ(diff.count, 0) << "first at " << diff.x << "," << diff.y << ": ours " << std::hex
                                 << diff.ours << ", reference " << diff.theirs;
    }
    // Pens, brushes and contexts of the cases have gone out of scope by now, so anything still
    // counted was leaked.
    EXPECT_EQ(CGdiObject::LiveObjectCount(), 0);
}

struct TextCase {
    const char* name;
    // As in a LOGFONT, a negative height measures the characters and a positive one the whole line
    // cell. That makes 10 smaller than -10: its ink is 8 pixels wide against 10.
    int height;
    BYTE quality;
    UINT format;
    InkBox ink;  // from gdi_cases.txt
};

TEST(GoldenGdi, TextInkLandsWhereTheReferenceHasIt) {
    // DT_VCENTER works only together with DT_SINGLELINE. In the same box it puts the ink at rows
    // 14 to 20 instead of 12 to 18.
    const TextCase cases[] = {
        {"text_h-10_default_center", -10, DEFAULT_QUALITY, DT_CENTER, {19, 12, 29, 18}},
        {"text_h-10_nonaa_center", -10, NONANTIALIASED_QUALITY, DT_CENTER, {19, 12, 29, 18}},
        {"text_h-10_nonaa_center_vcenter",
         -10,
         NONANTIALIASED_QUALITY,
         DT_CENTER | DT_VCENTER | DT_SINGLELINE,
         {19, 14, 29, 20}},
        {"text_h10_nonaa_center", 10, NONANTIALIASED_QUALITY, DT_CENTER, {20, 11, 28, 17}},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        PngImage reference(TestDataPath(std::string("gdi/") + c.name + ".png"));
        ASSERT_TRUE(reference.Ok());
        CDC png;  // the reference's own ink box, to check the table above
        ASSERT_TRUE(png.CreateImage(reference.Width(), reference.Height()));
        for (int y = 0; y < reference.Height(); ++y) {
            for (int x = 0; x < reference.Width(); ++x) {
                const CRect pixel(x, y, x + 1, y + 1);
                png.FillSolidRect(&pixel, reference.At(x, y));
            }
        }
        // Table and reference are compared first, so a mistyped box is told apart from a drawing
        // error. Both images go through the same DarkInk.
        EXPECT_EQ(DarkInk(png), c.ink);

        CDC dc;
        ASSERT_TRUE(dc.CreateImage(64, 48));
        LOGFONTW log{};
        log.lfHeight = c.height;
        log.lfQuality = c.quality;
        const wchar_t face[] = L"Arial";
        // The range of the array includes the closing zero, so the copied name is terminated.
        std::copy(std::begin(face), std::end(face), log.lfFaceName);
        CFont font;
        font.CreateFontIndirect(&log);
        CFont* old = dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        CRect box(10, 10, 40, 24);
        dc.DrawText(L"28", &box, c.format);
        dc.SelectObject(old);
        const InkBox ours = DarkInk(dc);
        EXPECT_EQ(ours, c.ink) << ours.x0 << "," << ours.y0 << ".." << ours.x1 << "," << ours.y1;
    }
}

TEST(GoldenGdi, LogicalToDeviceRoundsHalfUp) {
    TsvFile file("gdi/lptodp.tsv");
    int checked = 0;
    for (const TsvRow& row : file.Rows()) {
        CDC dc;
        ASSERT_TRUE(dc.CreateImage(4, 4));
        const std::string mapping = row["mapping"];
        if (mapping == "himetric96") {
            dc.SetMapMode(MM_HIMETRIC);
        } else {
            dc.SetMapMode(MM_ANISOTROPIC);
            // Halving puts each odd coordinate exactly between two pixels, 3 at 1.5 for instance,
            // which is where the rounding rule shows. The flipped mapping does the same with the
            // sign of y reversed.
            dc.SetWindowExt(2, 2);
            dc.SetViewportExt(1, mapping == "half_flip" ? -1 : 1);
        }
        POINT p{std::stoi(row["logical_x"]), std::stoi(row["logical_y"])};
        dc.LPtoDP(&p);
        EXPECT_EQ(p.x, std::stoi(row["device_x"])) << mapping << " " << row["logical_x"];
        EXPECT_EQ(p.y, std::stoi(row["device_y"])) << mapping << " " << row["logical_y"];
        ++checked;
    }
    // Without this, an empty or shortened table would pass with little or nothing compared.
    EXPECT_GT(checked, 600);
}

}  // namespace

}  // namespace workcal

// The device context's own rules beyond the reference renders: clipping, line ends, copies
// between contexts, the selected objects, and the printer and metafile files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gdi/ScopedSelect.h"
#include "support/Images.h"
#include "support/PrintedPage.h"
#include "support/TestDatabase.h"

namespace workcal {

namespace {

// Draws with small contexts and reads the result back: pixels from image contexts through
// GetPixel, and pages and pictures from files in a temporary directory. Each test makes its own
// contexts, so no drawing state passes between them. Printer and metafile output is finished when
// the context is deleted or destroyed, so the tests end the context before they open its file. The
// last test runs one drawing routine on both a screen and a printer and compares the two.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(DeviceContext, ClippingAndLineEnds) {
    CDC dc;
    ASSERT_TRUE(dc.CreateImage(20, 20));
    // Right and bottom are exclusive: the clip keeps pixels 5 to 14 in both directions. The fill
    // below covers the whole image, so the clip alone decides what turns red.
    EXPECT_EQ(dc.IntersectClipRect(5, 5, 15, 15), SIMPLEREGION);
    const CRect all(0, 0, 20, 20);
    dc.FillSolidRect(&all, kRed);
    EXPECT_EQ(dc.GetPixel(4, 4), kWhite);
    EXPECT_EQ(dc.GetPixel(5, 5), kRed);
    EXPECT_EQ(dc.GetPixel(14, 14), kRed);
    EXPECT_EQ(dc.GetPixel(15, 15), kWhite);

    CDC lines;
    ASSERT_TRUE(lines.CreateImage(20, 20));
    lines.MoveTo(2, 3);
    lines.LineTo(10, 3);  // one-pixel pen: the end point is left out
    EXPECT_EQ(lines.GetPixel(2, 3), kBlack);
    EXPECT_EQ(lines.GetPixel(9, 3), kBlack);
    EXPECT_EQ(lines.GetPixel(10, 3), kWhite);
    // Continues from the current position (10, 3). The second segment paints the corner pixel that
    // the first left out, so joined segments have no gap.
    lines.LineTo(10, 12);
    EXPECT_EQ(lines.GetPixel(10, 3), kBlack);
    EXPECT_EQ(lines.GetPixel(10, 11), kBlack);
    EXPECT_EQ(lines.GetPixel(10, 12), kWhite);
    lines.MoveTo(0, 19);
    // Five pixels from (0, 19) to (4, 15); the end point (5, 14) is left out here as well.
    lines.LineTo(5, 14);  // a diagonal
    EXPECT_EQ(lines.GetPixel(0, 19), kBlack);
    EXPECT_EQ(lines.GetPixel(4, 15), kBlack);
    EXPECT_EQ(lines.GetPixel(5, 14), kWhite);
}

TEST(DeviceContext, SelectingReturnsThePreviousObjectAndMemoryContextsCopy) {
    CDC screen;
    ASSERT_TRUE(screen.CreateImage(30, 30));
    CPen red(PS_SOLID, 1, kRed);
    CPen* first = screen.SelectObject(&red);
    EXPECT_NE(first, nullptr);
    // Putting the first pen back also takes the red one out of the context before it is destroyed:
    // red is declared after screen, so it goes first.
    EXPECT_EQ(screen.SelectObject(first), &red);

    CDC memory;
    ASSERT_TRUE(memory.CreateCompatibleDC(&screen));
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 10, 10));
    CBitmap* old = memory.SelectObject(&bitmap);
    // A new memory context already holds a bitmap, so there is a previous one to return and to put
    // back later.
    ASSERT_NE(old, nullptr);
    const CRect square(0, 0, 10, 10);
    memory.FillSolidRect(&square, kRed);
    const CRect dot(4, 4, 5, 5);
    memory.FillSolidRect(&dot, kBlack);
    // The copy covers x 12 to 21 and y 15 to 24. The black dot at (4, 4) lands at (12 + 4, 15 + 4)
    // = (16, 19); (11, 15) and (22, 25) lie just outside.
    ASSERT_TRUE(screen.BitBlt(12, 15, 10, 10, &memory, 0, 0, SRCCOPY));
    EXPECT_EQ(screen.GetPixel(11, 15), kWhite);
    EXPECT_EQ(screen.GetPixel(12, 15), kRed);
    EXPECT_EQ(screen.GetPixel(16, 19), kBlack);
    EXPECT_EQ(screen.GetPixel(22, 25), kWhite);
    // The bitmap is selected out before the context is deleted, and it keeps its size afterwards.
    memory.SelectObject(old);
    memory.DeleteDC();
    EXPECT_EQ(bitmap.Width(), 10);  // the bitmap outlives the context
}

TEST(DeviceContext, ScopedChangesAreUndoneAtTheEndOfTheirScope) {
    CDC dc;
    ASSERT_TRUE(dc.CreateImage(30, 30));
    CPen outerPen(PS_SOLID, 1, kRed);
    CBrush outerBrush(kRed);
    // Pen, brush, background colour and viewport origin get values of their own, so a return to
    // mere defaults would fail below. Background mode, text colour and map mode stay at their
    // defaults and must come back to those.
    dc.SelectObject(&outerPen);
    dc.SelectObject(&outerBrush);
    dc.SetBkColor(RGB(1, 2, 3));
    dc.SetViewportOrg(4, 5);
    {
        CPen pen(PS_SOLID, 3, kBlack);
        CPen other(PS_SOLID, 1, kWhite);
        CBrush brush(kBlack);
        // The guards are declared after the pens and the brush, so they are destroyed first and
        // the context lets go of each object while it still exists.
        ScopedSelect<CPen> usePen(&dc, &pen);
        ScopedSelect<CBrush> useBrush(&dc, &brush);
        ScopedBkMode mode(&dc, TRANSPARENT);
        ScopedBkColor background(&dc, kWhite);
        ScopedTextColor text(&dc, kRed);
        // Covers the plain SetMapMode and SetViewportOrg calls below, which do not go through a
        // guard.
        const ScopedMapping mapping(&dc);
        // A second change through the same guard must not move its restore point: at the end of
        // the scope outerPen comes back, not pen, and likewise the background is RGB(1, 2, 3), not
        // white.
        usePen.Select(&other);
        background.Set(kBlack);
        dc.SetMapMode(MM_HIMETRIC);
        dc.SetViewportOrg(0, 0);
        EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
        EXPECT_EQ(dc.GetBkColor(), kBlack);
        EXPECT_EQ(dc.GetTextColor(), kRed);
    }
    // SelectObject returns what was selected until now, so selecting the outer pen again shows
    // whether it was already there.
    EXPECT_EQ(dc.SelectObject(&outerPen), &outerPen);
    EXPECT_EQ(dc.SelectObject(&outerBrush), &outerBrush);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
    EXPECT_EQ(dc.GetTextColor(), kBlack);
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetViewportOrg(), CPoint(4, 5));
}

TEST(DeviceContext, MappingsConvertBothWays) {
    CDC dc;
    ASSERT_TRUE(dc.CreateImage(100, 100));
    dc.SetMapMode(MM_HIMETRIC);
    dc.SetViewportOrg(10, 90);
    // 2540 hundredths of a millimetre are 96 pixels here, and y grows upwards: x = 10 + 96 = 106,
    // y = 90 - 96 = -6.
    POINT p{2540, 2540};  // one inch right and up
    dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 106);
    EXPECT_EQ(p.y, -6);
    dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 2540);
    EXPECT_EQ(p.y, 2540);
    // The viewport origin (10, 90) survives the change of map mode. The window origin (5, 5) maps
    // onto it, so q becomes (5 - 5 + 10, 5 - 5 + 90).
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(5, 5);
    POINT q{5, 5};
    dc.LPtoDP(&q);
    EXPECT_EQ(q.x, 10);
    EXPECT_EQ(q.y, 90);
}

TEST(DeviceContext, PrintersWritePdfAndMetafilesSvg) {
    TempDir dir;
    {
        // No DeleteDC here: the end of the block destroys the context, and the file must be
        // complete by then.
        CDC printer;
        ASSERT_TRUE(printer.CreatePrinter(CStringFromUtf8(dir.File("page.pdf")), 200, 100));
        EXPECT_TRUE(printer.IsPrinting());
        EXPECT_FALSE(printer.IsKindOf(RUNTIME_CLASS(CMetaFileDC)));
        printer.Rectangle(10, 10, 50, 50);
        EXPECT_EQ(printer.GetPixel(20, 20), CLR_INVALID);  // paper has no pixels to read
    }
    CMetaFileDC metafile;
    ASSERT_TRUE(metafile.CreateSvg(CStringFromUtf8(dir.File("picture.svg")), 200, 100));
    EXPECT_FALSE(metafile.IsPrinting());
    EXPECT_TRUE(metafile.IsKindOf(RUNTIME_CLASS(CMetaFileDC)));
    CRect box(0, 0, 100, 20);
    metafile.DrawText(L"Th", &box, DT_CENTER);
    // Finishes the SVG before it is read below.
    metafile.DeleteDC();
    std::ifstream pdf(dir.File("page.pdf"), std::ios::binary);
    std::string head(4, '\0');
    pdf.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
    std::stringstream svg;
    svg << std::ifstream(dir.File("picture.svg")).rdbuf();
    EXPECT_NE(svg.str().find("<svg"), std::string::npos);
    CDC nowhere;
    // A missing directory is noticed at creation, and the system's error text is kept for the
    // caller.
    EXPECT_FALSE(nowhere.CreatePrinter(CStringFromUtf8(dir.File("no/such/dir/page.pdf")), 10, 10));
    EXPECT_EQ(nowhere.GetFileError(), CString(L"No such file or directory"));
    // A full disk is seen when the file is finished (or saved), not taken for success.
    CDC full;
    // /dev/full can be opened, but writing to it fails for lack of space. Creation therefore
    // succeeds, and the failure surfaces in DeleteDC, whose error text can still be read
    // afterwards.
    ASSERT_TRUE(full.CreatePrinter(L"/dev/full", 200, 100));
    full.Rectangle(10, 10, 50, 50);
    EXPECT_FALSE(full.DeleteDC());
    EXPECT_EQ(full.GetFileError(), CString(L"No space left on device"));
    CMetaFileDC fullSvg;
    ASSERT_TRUE(fullSvg.CreateSvg(L"/dev/full", 200, 100));
    EXPECT_FALSE(fullSvg.DeleteDC());
    EXPECT_EQ(fullSvg.GetFileError(), CString(L"No space left on device"));
    CDC screen;
    ASSERT_TRUE(screen.CreateImage(20, 20));
    EXPECT_FALSE(screen.SavePng(L"/dev/full"));
    EXPECT_EQ(screen.GetFileError(), CString(L"No space left on device"));
    EXPECT_TRUE(screen.SavePng(CStringFromUtf8(dir.File("screen.png"))));
    // A save that succeeds clears the error left by the one before.
    EXPECT_TRUE(screen.GetFileError().IsEmpty());
}

// What a printer puts on paper is what a screen shows, pixel for pixel: outlines, solid fills and
// hatches at a brush origin that is not a multiple of 8, in both background modes.
TEST(DeviceContext, APrintedPageShowsTheScreensPixels) {
    TempDir dir;
    const int width = 64;
    const int height = 48;
    // The guards give back the pen and brush, but brush origin, background colour and mode stay
    // changed, so each context is drawn on once.
    auto draw = [](CDC& dc) {
        CPen pen(PS_SOLID, 1, RGB(128, 128, 128));
        CBrush silver(RGB(192, 192, 192));
        CBrush hatch(HS_BDIAGONAL, RGB(128, 128, 128));
        CBrush cross(HS_DIAGCROSS, kBlack);
        ScopedSelect<CPen> usePen(&dc, &pen);
        ScopedSelect<CBrush> useBrush(&dc, &silver);
        dc.Rectangle(2, 2, 30, 20);
        useBrush.Select(&hatch);
        dc.SetBrushOrg(3, 5);
        // Shows between the hatch lines of the next rectangle, as the background mode is still
        // opaque. The cross hatch after it is drawn transparent and leaves its gaps white.
        dc.SetBkColor(RGB(255, 255, 0));
        dc.Rectangle(30, 2, 62, 30);
        dc.SetBkMode(TRANSPARENT);
        const CRect area(2, 24, 28, 46);
        dc.FillRect(&area, &cross);
    };
    CDC screen;
    ASSERT_TRUE(screen.CreateImage(width, height));
    draw(screen);
    const std::string pdf = dir.File("page.pdf");
    {
        CDC printer;
        ASSERT_TRUE(printer.CreatePrinter(CStringFromUtf8(pdf), width, height));
        draw(printer);
    }
    const PrintedPage page(pdf, 96, dir.File("page"));
    ASSERT_TRUE(page.Ok()) << page.Error();
    // The sizes must agree before the loop reads both pictures at the same coordinates.
    ASSERT_EQ(page.Width(), width);
    ASSERT_EQ(page.Height(), height);
    int different = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The counter moves only when the pixels differ, since && stops early otherwise. Every
            // difference is counted, but only the first five are reported.
            if (page.At(x, y) != screen.GetPixel(x, y) && different++ < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << page.At(x, y)
                              << " on paper, " << screen.GetPixel(x, y) << " on the screen";
            }
        }
    }
    EXPECT_EQ(different, 0);
}

}  // namespace

}  // namespace workcal

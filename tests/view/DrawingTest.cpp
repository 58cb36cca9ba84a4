// The month view drawn into real image surfaces under MM_HIMETRIC, as the grid control paints
// it, and checked on the rendered pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/CalendarFixtures.h"
#include "support/Images.h"
#include "support/TestData.h"
#include "support/TestDatabase.h"
#include "view/GridPaint.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kWidth = 300;
constexpr int kHeight = 250;

// A screen-like image context that prints: a printer's pixels, for the tests.
class PrintingImageDC : public CDC {
public:
    PrintingImageDC() {
        CreateImage(kWidth, kHeight);
        setPrinting(true);
    }
};

class MonthDrawing : public testing::Test {
protected:
    // March 2026 (the 1st is a Sunday) of an office week, with a free Tuesday the 10th and a
    // working Saturday the 14th (09:00-13:00).
    void SetUp() override {
        set.AddNewCalendar(1, L"Standard", false);
        AddOfficeWeek(set, 1);
        set.SetCalendarException(1, Day(2026, 3, 10), Day(2026, 3, 10), At(0), At(0));
        set.SetCalendarException(1, Day(2026, 3, 14), Day(2026, 3, 14), At(9), At(13));
        set.SetCurrentCalendar(1);
        set.SetDate(Day(2026, 3, 1));
    }

    int CellOf(int dayOfMonth) {
        return MonthGrid::CellOfDate(set.GetCurrentDate(), Day(2026, 3, dayOfMonth));
    }

    void Render(CDC& dc) { PaintCalendarGrid(&set, &dc, CRect(0, 0, kWidth, kHeight)); }

    // A box of the layout (in the logical units of the grid control's MM_HIMETRIC painting) in
    // device pixels.
    CRect InPixels(CDC& dc, CRect (*box)(const CRect&, int), int index) {
        const int mode = dc.SetMapMode(MM_HIMETRIC);
        CRect client(0, 0, kWidth, kHeight);
        dc.DPtoLP(&client);
        CRect cell = box(client, index);
        dc.LPtoDP(&cell);
        dc.SetMapMode(mode);
        cell.NormalizeRect();
        return cell;
    }
    CRect CellRect(CDC& dc, int i) { return InPixels(dc, MonthGrid::CellBox, i); }
    CRect HeaderRect(CDC& dc, int k) { return InPixels(dc, MonthGrid::HeaderBox, k); }
    // Below the day number, in the middle of the cell.
    COLORREF Fill(CDC& dc, int i) {
        const CRect r = CellRect(dc, i);
        return DevicePixel(dc, (r.left + r.right) / 2, (r.top + r.bottom) / 2 + 4);
    }
    // The colours of the middle 8 x 8 pixels: hatch pixels where (x + y) mod 8 is 7.
    ::testing::AssertionResult IsHatch(CDC& dc, int i, COLORREF gaps) {
        const CRect r = CellRect(dc, i);
        const int x0 = (r.left + r.right) / 2 - 4;
        const int y0 = (r.top + r.bottom) / 2;
        for (int y = y0; y < y0 + 8; ++y) {
            for (int x = x0; x < x0 + 8; ++x) {
                const COLORREF want = (x + y) % 8 == 7 ? kGrey : gaps;
                if (DevicePixel(dc, x, y) != want) {
                    return ::testing::AssertionFailure()
                           << "pixel " << x << "," << y << " is " << std::hex
                           << DevicePixel(dc, x, y) << ", not " << want;
                }
            }
        }
        return ::testing::AssertionSuccess();
    }

    CCalendar set;
};

TEST_F(MonthDrawing, CellFillsTellTheDaysApart) {
    set.SelectCell(CellOf(17), true);  // a working Tuesday
    set.SelectCell(CellOf(21), true);  // a free Saturday
    set.SelectCell(CellOf(14), true);  // the working exception
    CDC dc;
    ASSERT_TRUE(dc.CreateImage(kWidth, kHeight));
    Render(dc);
    EXPECT_EQ(Fill(dc, CellOf(2)), kWhite);            // working
    EXPECT_EQ(Fill(dc, CellOf(1)), kSilver);           // Sunday: not working
    EXPECT_EQ(Fill(dc, 41), kGrey);                    // no date
    EXPECT_TRUE(IsHatch(dc, CellOf(10), kSilver));     // a free exception
    EXPECT_EQ(Fill(dc, CellOf(17)), kBlack);           // selected, working
    EXPECT_EQ(Fill(dc, CellOf(21)), RGB(48, 48, 48));  // selected, not working
    EXPECT_TRUE(IsHatch(dc, CellOf(14), kBlack));      // selected working exception
    // The border: grey, on the cell's left and top device edges.
    const CRect r = CellRect(dc, CellOf(2));
    EXPECT_EQ(DevicePixel(dc, r.left, (r.top + r.bottom) / 2), kGrey);
    EXPECT_EQ(DevicePixel(dc, (r.left + r.right) / 2, r.top), kGrey);
    // The day number in white on a selected cell.
    const CRect s = CellRect(dc, CellOf(17));
    int white = 0;
    for (int y = s.top + 1; y < s.top + 12; ++y) {
        for (int x = s.left + 1; x < s.right - 1; ++x) {
            white += DevicePixel(dc, x, y) == kWhite;
        }
    }
    EXPECT_GT(white, 10);
}

TEST_F(MonthDrawing, TheCurrentItemIsFramedOnlyWithTheFocus) {
    const int cell = CellOf(18);
    set.SelectCell(cell, true);
    set.SetFocus(true);
    CDC dc;
    ASSERT_TRUE(dc.CreateImage(kWidth, kHeight));
    Render(dc);
    const CRect r = CellRect(dc, cell);
    const int midY = (r.top + r.bottom) / 2 + 4;
    EXPECT_EQ(Fill(dc, cell), kWhite);  // in unselected colours
    // A 1 mm (4 pixels) black frame around the line one pixel inside the cell's edge: it
    // covers the grey border there.
    int black = 0;
    for (int x = r.left - 3; x < r.left + 10; ++x) {
        black += DevicePixel(dc, x, midY) == kBlack;
    }
    EXPECT_EQ(black, 4);
    EXPECT_EQ(DevicePixel(dc, r.left + 1, midY), kBlack);
    EXPECT_EQ(DevicePixel(dc, r.left + 3, midY), kWhite);
    const CRect next = CellRect(dc, cell + 1);
    EXPECT_EQ(DevicePixel(dc, next.left + 3, midY), kWhite);  // not selected

    set.SetFocus(false);
    CDC unfocused;
    ASSERT_TRUE(unfocused.CreateImage(kWidth, kHeight));
    Render(unfocused);
    EXPECT_EQ(Fill(unfocused, cell), kBlack);
    EXPECT_EQ(DevicePixel(unfocused, r.left + 2, midY), kBlack);  // the selection, no frame
    EXPECT_EQ(DevicePixel(unfocused, r.left + 6, midY), kBlack);
}

TEST_F(MonthDrawing, ASelectedHeaderSelectsItsWholeColumn) {
    set.SelectDay(1, true);  // Monday
    CDC dc;
    ASSERT_TRUE(dc.CreateImage(kWidth, kHeight));
    Render(dc);
    for (int row = 0; row < 6; ++row) {
        const int i = row * 7 + 1;
        const bool valid = set.Calendar(1).Grid(i).GetDayOfMonth() > 0;
        EXPECT_EQ(Fill(dc, i), valid ? kBlack : RGB(24, 24, 24)) << "row " << row;
    }
    EXPECT_EQ(Fill(dc, 2), kWhite);  // Tuesday unaffected
    // The pressed header: highlight outline, shadow inner edges, face fill.
    const CRect pressed = HeaderRect(dc, 1);
    const CRect raised = HeaderRect(dc, 2);
    const int midY = (pressed.top + pressed.bottom) / 2;
    EXPECT_EQ(DevicePixel(dc, pressed.left + 1, midY), kGrey);
    EXPECT_EQ(DevicePixel(dc, raised.left + 1, midY), kWhite);
    EXPECT_EQ(DevicePixel(dc, raised.right - 1, midY), kGrey);
    EXPECT_EQ(DevicePixel(dc, raised.left + 4, pressed.bottom - 2), kSilver);
}

// A host may paint the grid anywhere in its window: the picture moves with the client rectangle,
// nothing is drawn outside it, and the hatch lines follow the brush origin the paint sets from
// the client's position (its device left and top modulo 8).
TEST_F(MonthDrawing, PaintingAtAnOffsetMovesThePictureAndPlacesTheHatchByTheClient) {
    set.SelectCell(CellOf(17), true);
    CDC reference;
    ASSERT_TRUE(reference.CreateImage(kWidth, kHeight));
    Render(reference);
    const int left = 11;  // 11 % 8 + 2 % 8 = 5: a hatch that ignored the origin would show
    const int top = 2;
    CDC screen;
    ASSERT_TRUE(screen.CreateImage(kWidth + 20, kHeight + 10));
    PaintCalendarGrid(&set, &screen, CRect(left, top, left + kWidth, top + kHeight));
    const int phase = (7 + left % 8 + top % 8) % 8;  // of x + y in the reference's pixels
    struct Hatched {
        CRect cell;
        COLORREF gaps;
    };
    const Hatched hatched[] = {{CellRect(reference, CellOf(10)), kSilver},  // free exception
                               {CellRect(reference, CellOf(14)), kWhite}};  // working exception
    // Inside a hatched cell's border: the hatch's gap colour there, else 0; `text` tells the
    // rows of the day number, whose ink lies over the hatch.
    auto hatchGaps = [&](int x, int y, bool& text) -> COLORREF {
        for (const Hatched& h : hatched) {
            const CRect& r = h.cell;
            if (x > r.left && x < r.right - 1 && y > r.top && y < r.bottom - 1) {
                text = y < r.top + 13;
                return h.gaps;
            }
        }
        return 0;
    };
    int different = 0;
    int hatchPixels = 0;
    for (int y = 0; y < kHeight + 10; ++y) {
        for (int x = 0; x < kWidth + 20; ++x) {
            const int rx = x - left;
            const int ry = y - top;
            const bool inside = rx >= 0 && rx < kWidth && ry >= 0 && ry < kHeight;
            COLORREF want = kWhite;  // the screen as it was outside the client
            bool text = false;
            const COLORREF gaps = inside ? hatchGaps(rx, ry, text) : 0;
            if (gaps != 0 && text) {
                continue;
            }
            if (gaps != 0) {
                const bool line = (rx + ry) % 8 == phase;
                hatchPixels += line;
                want = line ? kGrey : gaps;
            } else if (inside) {
                want = reference.GetPixel(rx, ry);
            }
            if (screen.GetPixel(x, y) != want && different++ < 5) {
                ADD_FAILURE() << "pixel " << std::dec << x << "," << y << " is " << std::hex
                              << screen.GetPixel(x, y) << ", not " << want;
            }
        }
    }
    EXPECT_EQ(different, 0);
    EXPECT_GT(hatchPixels, 100);
}

TEST_F(MonthDrawing, APrinterGetsFlatWhiteHeaderBoxes) {
    set.SelectDay(1, true);
    PrintingImageDC dc;
    ASSERT_TRUE(dc.IsPrinting());
    Render(dc);  // drawn directly, without the off-screen bitmap
    for (int k : {1, 2}) {
        const CRect box = HeaderRect(dc, k);
        const int midY = (box.top + box.bottom) / 2;
        EXPECT_EQ(DevicePixel(dc, box.left, midY), kGrey) << k;
        EXPECT_EQ(DevicePixel(dc, box.left + 1, midY), kWhite) << k;
        EXPECT_EQ(DevicePixel(dc, box.left + 3, box.bottom - 2), kWhite) << k;
    }
}

TEST_F(MonthDrawing, DrawingLeavesTheContextAsItWasAndLeaksNothing) {
    CDC dc;
    ASSERT_TRUE(dc.CreateImage(kWidth, kHeight));
    dc.SetMapMode(MM_HIMETRIC);
    CPen pen(PS_SOLID, 0, RGB(1, 2, 3));
    CBrush brush(RGB(4, 5, 6));
    LOGFONTW log{};
    log.lfHeight = -100;
    CFont font;
    font.CreateFontIndirect(&log);
    dc.SelectObject(&pen);
    dc.SelectObject(&brush);
    dc.SelectObject(&font);
    dc.SetBkColor(RGB(7, 8, 9));
    dc.SetTextColor(RGB(10, 11, 12));
    const int before = CGdiObject::LiveObjectCount();
    CRect client(0, 0, kWidth, kHeight);
    dc.DPtoLP(&client);
    set.SelectCell(CellOf(18), true);
    set.SetFocus(true);
    set.Draw(&dc, client);
    EXPECT_EQ(CGdiObject::LiveObjectCount(), before);
    EXPECT_EQ(dc.SelectObject(&pen), &pen);
    EXPECT_EQ(dc.SelectObject(&brush), &brush);
    EXPECT_EQ(dc.SelectObject(&font), &font);
    EXPECT_EQ(dc.GetBkColor(), RGB(7, 8, 9));
    EXPECT_EQ(dc.GetTextColor(), RGB(10, 11, 12));
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
}

TEST_F(MonthDrawing, LegendSwatchesExplainTheFills) {
    CDC dc;
    ASSERT_TRUE(dc.CreateImage(60, 20));
    const int before = CGdiObject::LiveObjectCount();
    dc.SetBkColor(RGB(1, 2, 3));
    set.DrawLegend(&dc, CRect(0, 0, 20, 20), DataCalendar::LegendWorking);
    set.DrawLegend(&dc, CRect(20, 0, 40, 20), DataCalendar::LegendNonWorking);
    EXPECT_EQ(dc.GetBkColor(), RGB(1, 2, 3));
    set.DrawLegend(&dc, CRect(40, 0, 60, 20), DataCalendar::LegendException);
    EXPECT_EQ(dc.GetBkColor(), kWhite);  // left white for the hatch gaps
    EXPECT_EQ(CGdiObject::LiveObjectCount(), before);
    EXPECT_EQ(dc.GetPixel(10, 10), kWhite);
    EXPECT_EQ(dc.GetPixel(0, 0), kWhite);  // a white outline
    EXPECT_EQ(dc.GetPixel(30, 10), kSilver);
    EXPECT_EQ(dc.GetPixel(20, 0), kSilver);
    for (int x = 41; x < 50; ++x) {
        EXPECT_EQ(dc.GetPixel(x, 10), (x + 10) % 8 == 7 ? kGrey : kWhite) << x;
    }
    // Any other type draws with what the context holds.
    CBrush black(kBlack);
    CBrush* old = dc.SelectObject(&black);
    set.DrawLegend(&dc, CRect(0, 0, 20, 20), static_cast<DataCalendar::LegendType>(0));
    dc.SelectObject(old);
    EXPECT_EQ(dc.GetPixel(10, 10), kBlack);
}

// The sample month as a reviewer sees it: written as a PNG file, and compared with the reference
// picture wherever no text is drawn. WORKCAL_UPDATE_PICTURES=1 renews the reference in
// tests/data/; otherwise the test writes only into its temporary folder.
TEST_F(MonthDrawing, TheSampleMonthLooksAsBefore) {
    set.SelectCell(CellOf(17), true);
    set.SelectToCell(CellOf(20), true);
    set.SelectCell(CellOf(25), true);
    set.SetFocus(true);
    CDC dc;
    ASSERT_TRUE(dc.CreateImage(kWidth, kHeight));
    Render(dc);
    TempDir dir;
    ASSERT_TRUE(dc.SavePng(CStringFromUtf8(dir.File("sample_month.png"))));
    EXPECT_TRUE(PngImage(dir.File("sample_month.png")).Ok());
    const std::string reference = TestDataPath("sample_month.png");
    if (std::getenv("WORKCAL_UPDATE_PICTURES") != nullptr) {
        ASSERT_TRUE(dc.SavePng(CStringFromUtf8(reference)));
    }
    PngImage png(reference);
    ASSERT_TRUE(png.Ok());
    // Text lies in the top 12 pixels of every cell and header.
    auto inText = [&](int x, int y) {
        for (int i = 0; i < 42; ++i) {
            const CRect r = CellRect(dc, i);
            if (x >= r.left && x < r.right && y >= r.top && y < r.top + 13) {
                return true;
            }
        }
        return y < HeaderRect(dc, 0).bottom;
    };
    int compared = 0;
    int different = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            if (!inText(x, y)) {
                ++compared;
                different += DevicePixel(dc, x, y) != png.At(x, y);
            }
        }
    }
    EXPECT_GT(compared, kWidth * kHeight / 2);
    EXPECT_EQ(different, 0);
}

}  // namespace

}  // namespace workcal

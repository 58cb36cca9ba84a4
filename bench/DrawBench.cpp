// Drawing a full month: Draw into a 300 x 250 image context under MM_HIMETRIC (the repaint at
// every mouse move of a drag), the grid control's whole double-buffered paint, and a legend
// swatch. Goal: a full grid repaint under 0.5 ms.
//
// Baseline, in the same run: the same month drawn with plain Cairo calls on a surface of the
// same size (the same boxes, fills, outlines, hatches, frame and labels, with the layout worked
// out once beforehand), which is what the device context's mapping, GDI rules and objects cost
// against.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>
#include <vector>

#include "platform/gdi/DC.h"
#include "service/Calendar.h"
#include "view/GridPaint.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

namespace {

COLORREF g_sink = 0;

COleDateTime TimeOf(int hour) {
    COleDateTime t;
    t.SetTime(hour, 0, 0);
    return t;
}

// March 2026 of an office week with two exceptions, a selection and a framed current item.
void SampleMonth(CCalendar& set) {
    set.AddNewCalendar(1, L"Standard", false);
    for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
        set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), TimeOf(8), TimeOf(12));
        set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), TimeOf(13), TimeOf(17));
    }
    set.SetCalendarException(1, COleDateTime(2026, 3, 10, 0, 0, 0),
                             COleDateTime(2026, 3, 10, 0, 0, 0), TimeOf(0), TimeOf(0));
    set.SetCalendarException(1, COleDateTime(2026, 3, 14, 0, 0, 0),
                             COleDateTime(2026, 3, 14, 0, 0, 0), TimeOf(9), TimeOf(13));
    set.SetCurrentCalendar(1);
    set.SetDate(COleDateTime(2026, 3, 1, 0, 0, 0));
    set.SelectCell(16, true);
    set.SelectToCell(19, true);
    set.SetFocus(true);
}

void BM_Draw(benchmark::State& state) {
    CCalendar set;
    SampleMonth(set);
    CDC dc;
    dc.CreateImage(300, 250);
    dc.SetMapMode(MM_HIMETRIC);
    CRect client(0, 0, 300, 250);
    dc.DPtoLP(&client);
    for (auto _ : state) {
        set.Draw(&dc, client);
        g_sink += dc.GetPixel(client.left + 100, client.top - 100);  // waits for the pixels
    }
}
BENCHMARK(BM_Draw)->Unit(benchmark::kMicrosecond);

void BM_PaintGrid(benchmark::State& state) {
    CCalendar set;
    SampleMonth(set);
    CDC dc;
    dc.CreateImage(300, 250);
    for (auto _ : state) {
        PaintCalendarGrid(&set, &dc, CRect(0, 0, 300, 250));
        g_sink += dc.GetPixel(100, 100);
    }
}
BENCHMARK(BM_PaintGrid)->Unit(benchmark::kMicrosecond);

void BM_DrawLegend(benchmark::State& state) {
    CCalendar set;
    CDC dc;
    dc.CreateImage(40, 20);
    for (auto _ : state) {
        set.DrawLegend(&dc, CRect(0, 0, 40, 20), DataCalendar::LegendException);
        g_sink += dc.GetPixel(10, 10);
    }
}
BENCHMARK(BM_DrawLegend)->Unit(benchmark::kMicrosecond);

// One box of the month in device pixels, with what the plain drawing paints there.
struct PlainBox {
    CRect pixels;
    COLORREF fill;
    bool hatched;
    COLORREF text;
    std::string label;
};

void SetColor(cairo_t* cr, COLORREF c) {
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// The month's headers and cells, laid out as Draw lays them out, in the colours it uses.
std::vector<PlainBox> PlainLayout(CCalendar& set) {
    CDC mapping;
    mapping.CreateImage(300, 250);
    mapping.SetMapMode(MM_HIMETRIC);
    CRect client(0, 0, 300, 250);
    mapping.DPtoLP(&client);
    auto inPixels = [&](CRect box) {
        mapping.LPtoDP(&box);
        box.NormalizeRect();
        return box;
    };
    const char* const labels[] = {"S", "M", "T", "W", "Th", "F", "S"};
    std::vector<PlainBox> boxes;
    for (int k = 0; k < MonthGrid::kColumns; ++k) {
        boxes.push_back({inPixels(MonthGrid::HeaderBox(client, k)), RGB(192, 192, 192), false,
                         RGB(0, 0, 0), labels[k]});
    }
    for (int i = 0; i < MonthGrid::kCells; ++i) {
        CGridCell& c = set.Calendar(1).Grid(i);
        const bool valid = c.GetDayOfMonth() > 0;
        const bool selected = valid && c.IsSelected() && i != 16;  // 16: the framed current item
        COLORREF fill = !valid        ? RGB(128, 128, 128)
                        : c.m_working ? RGB(255, 255, 255)
                                      : RGB(192, 192, 192);
        if (selected) {
            fill = c.m_working ? RGB(0, 0, 0) : RGB(48, 48, 48);
        }
        boxes.push_back({inPixels(MonthGrid::CellBox(client, i)), fill, c.m_exception,
                         selected ? RGB(255, 255, 255) : RGB(0, 0, 0),
                         valid ? std::to_string(c.GetDayOfMonth()) : ""});
    }
    return boxes;
}

void BM_PlainCairoMonth(benchmark::State& state) {
    CCalendar set;
    SampleMonth(set);
    const std::vector<PlainBox> boxes = PlainLayout(set);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 300, 250);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_select_font_face(cr, "Arial", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, 8, 8);
    cairo_surface_flush(mask);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            cairo_image_surface_get_data(mask)[y * cairo_image_surface_get_stride(mask) + x] =
                (x + y) % 8 == 7 ? 255 : 0;
        }
    }
    cairo_surface_mark_dirty(mask);
    cairo_pattern_t* hatch = cairo_pattern_create_for_surface(mask);
    cairo_pattern_set_extend(hatch, CAIRO_EXTEND_REPEAT);
    for (auto _ : state) {
        for (const PlainBox& b : boxes) {
            const CRect& r = b.pixels;
            SetColor(cr, b.fill);
            cairo_rectangle(cr, r.left, r.top, r.Width() - 1, r.Height() - 1);
            cairo_fill(cr);
            if (b.hatched) {
                cairo_save(cr);
                cairo_rectangle(cr, r.left + 1, r.top + 1, r.Width() - 2, r.Height() - 2);
                cairo_clip(cr);
                SetColor(cr, RGB(128, 128, 128));
                cairo_mask(cr, hatch);
                cairo_restore(cr);
            }
            // The outline through the box's outermost pixels, as four one-pixel bands.
            SetColor(cr, RGB(128, 128, 128));
            cairo_rectangle(cr, r.left, r.top, r.Width(), 1);
            cairo_rectangle(cr, r.left, r.bottom - 1, r.Width(), 1);
            cairo_rectangle(cr, r.left, r.top, 1, r.Height());
            cairo_rectangle(cr, r.right - 1, r.top, 1, r.Height());
            cairo_fill(cr);
            if (!b.label.empty()) {
                cairo_text_extents_t extents;
                cairo_text_extents(cr, b.label.c_str(), &extents);
                SetColor(cr, b.text);
                cairo_move_to(cr, (r.left + r.right - extents.x_advance) / 2, r.top + 10);
                cairo_show_text(cr, b.label.c_str());
            }
        }
        // The current item's 1 mm frame.
        const CRect& f = boxes[7 + 16].pixels;
        SetColor(cr, RGB(0, 0, 0));
        cairo_set_line_width(cr, 4);
        cairo_rectangle(cr, f.left + 1, f.top + 1, f.Width() - 3, f.Height() - 3);
        cairo_stroke(cr);
        cairo_surface_flush(surface);
        g_sink += cairo_image_surface_get_data(surface)[100 * 4];  // waits for the pixels
    }
    cairo_pattern_destroy(hatch);
    cairo_surface_destroy(mask);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_PlainCairoMonth)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace workcal

using namespace workcal;

BENCHMARK_MAIN();

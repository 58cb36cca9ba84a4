// Drawing a full month: Draw into a 300 x 250 image context under MM_HIMETRIC (the repaint at
// every mouse move of a drag), the grid control's whole double-buffered paint, and a legend
// swatch. Goal: a full grid repaint under 0.5 ms.
#include <benchmark/benchmark.h>

#include "platform/gdi/DC.h"
#include "service/Calendar.h"
#include "view/GridPaint.h"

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

}  // namespace

BENCHMARK_MAIN();

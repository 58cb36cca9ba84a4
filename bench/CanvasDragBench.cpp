// One drag step on the grid control, offscreen: a mouse move with the button down goes through
// the widget's event, the message map, the hit test and the selection, invalidates the control,
// and the window repaints it through the double-buffered grid paint into the widget. The
// baseline in the same run is the grid paint alone into an image of the same size. Goal: a drag
// step under 1 ms median, far inside one frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "dialogs/DialogTemplates.h"
#include "platform/ui/Dialog.h"
#include "view/CalendarCanvas.h"
#include "view/GridPaint.h"

namespace workcal {

namespace {

constexpr UINT kTemplate = 30100;
constexpr int kCanvasId = 14501;

COleDateTime TimeOf(int hour) {
    COleDateTime t;
    t.SetTime(hour, 0, 0);
    return t;
}

// A full month: March 2026 of an office week with exceptions.
void FullMonth(CCalendar& set) {
    set.AddNewCalendar(1, L"Standard", false);
    for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
        set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), TimeOf(8), TimeOf(12));
        set.SetCalendarShift(1, static_cast<DataCalendar::WeekDay>(d), TimeOf(13), TimeOf(17));
    }
    for (int day : {3, 10, 17}) {
        set.SetCalendarException(1, COleDateTime(2026, 3, day, 0, 0, 0),
                                 COleDateTime(2026, 3, day, 0, 0, 0), TimeOf(0), TimeOf(0));
    }
    set.SetCalendarException(1, COleDateTime(2026, 3, 14, 0, 0, 0),
                             COleDateTime(2026, 3, 14, 0, 0, 0), TimeOf(9), TimeOf(13));
    set.SetCurrentCalendar(1);
    set.SetDate(COleDateTime(2026, 3, 1, 0, 0, 0));
}

class CGridDialog : public CDialog {
public:
    explicit CGridDialog(CCalendar* set) : CDialog(kTemplate), m_set(set) {}
    CCalendarCanvas m_canvas;

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, kCanvasId, m_canvas); }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        m_canvas.m_calendar = m_set;
        return TRUE;
    }
    CCalendar* m_set;
};

void BM_GridPaintBaseline(benchmark::State& state) {
    CCalendar set;
    FullMonth(set);
    CDC dc;
    dc.CreateImage(280, 242);
    for (auto _ : state) {
        PaintCalendarGrid(&set, &dc, CRect(0, 0, 280, 242));
        benchmark::DoNotOptimize(dc.GetPixel(100, 100));
    }
}
BENCHMARK(BM_GridPaintBaseline)->Unit(benchmark::kMicrosecond);

void BM_DragStep(benchmark::State& state) {
    RegisterDialogTemplate(DialogTemplate{kTemplate,
                                          L"Grid",
                                          230,
                                          230,
                                          8,
                                          L"MS Sans Serif",
                                          WS_POPUP | WS_CAPTION,
                                          {MonthGridItem(kCanvasId)}});
    CCalendar set;
    FullMonth(set);
    CGridDialog dialog(&set);
    dialog.Create(kTemplate);
    QWidget* canvas = dialog.m_canvas.m_hWnd;
    QApplication::processEvents();
    // Rows 2 and 4 of the grid, inside the frame: the range grows and shrinks at every step.
    const QPointF from(60, 100);
    const QPointF to[2] = {QPointF(200, 180), QPointF(120, 140)};
    QMouseEvent press(QEvent::MouseButtonPress, from, canvas->mapToGlobal(from), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        const QPointF p = to[step++ % 2];
        QMouseEvent move(QEvent::MouseMove, p, canvas->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QApplication::processEvents();  // the repaint the move asked for
    }
    QMouseEvent release(QEvent::MouseButtonRelease, from, canvas->mapToGlobal(from), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &release);
    dialog.DestroyWindow();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond);

}  // namespace

}  // namespace workcal

using namespace workcal;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

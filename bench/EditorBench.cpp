// The Calendar Editor on a project database of 1,000 calendars, offscreen:
//   - opening it: the set bound to the SQLite database, the editor constructed (which loads the
//     set), the grid filled, the dialog laid out with OnInitDialog (lists filled: 1,000
//     calendar names), and the first paint of the whole dialog; goal under 300 ms. The baseline
//     in the same run is the load alone.
//   - one 50 ms timer tick with nothing changed (no box rewritten, nothing repainted), with the
//     events it leaves handled; goal under 50 us. The baseline is a message that no handler
//     takes, delivered the same way.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <string>

#include "dialogs/DialogCalendar.h"
#include "dialogs/Resource.h"
#include "persistence/CalendarTables.h"
#include "persistence/FacilityCalendar.h"

namespace {

constexpr int kCalendars = 1000;

COleDateTime TimeOf(int hour) {
    COleDateTime t;
    t.SetTime(hour, 0, 0);
    return t;
}

// A SQLite project database of 1,000 calendars, each an office week with a few exceptions,
// made once for the run.
class ThousandCalendars {
public:
    ThousandCalendars() {
        char pattern[] = "/tmp/workcal-bench-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        m_path = m_dir + "/project.db";
        CDaoDatabase db;
        db.Create(CStringFromUtf8(m_path));
        CreateCalendarTables(db);
        CFacilityCalendar set(&db);
        for (int id = 1; id <= kCalendars; ++id) {
            set.AddNewCalendar(id, CStringFromUtf8("Calendar " + std::to_string(id)), false);
            for (int d = DataCalendar::Monday; d <= DataCalendar::Friday; ++d) {
                const auto day = static_cast<DataCalendar::WeekDay>(d);
                set.SetCalendarShift(id, day, TimeOf(8), TimeOf(12));
                set.SetCalendarShift(id, day, TimeOf(13), TimeOf(17));
            }
            for (int month : {1, 4, 12}) {
                const COleDateTime date(2026, month, 1 + id % 20, 0, 0, 0);
                set.SetCalendarException(id, date, date, TimeOf(0), TimeOf(0));
            }
        }
        set.SaveCalendars();
    }
    ~ThousandCalendars() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    CString Path() const { return CStringFromUtf8(m_path); }

private:
    std::string m_dir;
    std::string m_path;
};

const ThousandCalendars& Database() {
    static ThousandCalendars database;
    return database;
}

void BM_LoadBaseline(benchmark::State& state) {
    CDaoDatabase db;
    db.Open(Database().Path());
    for (auto _ : state) {
        CFacilityCalendar set(&db);
        set.LoadCalendars();
        benchmark::DoNotOptimize(set.GetNumCalendars());
    }
}
BENCHMARK(BM_LoadBaseline)->Unit(benchmark::kMillisecond);

void BM_EditorOpen(benchmark::State& state) {
    CDaoDatabase db;
    db.Open(Database().Path());
    for (auto _ : state) {
        CFacilityCalendar set(&db);
        CDialogCalendar editor(&set, nullptr);  // loads the set
        set.UpdateCells();                      // as DoModal does before its loop
        editor.Create(IDD_CALENDAR_EDITOR);     // OnInitDialog
        editor.m_hWnd->repaint();               // the first paint, the grid's included
        state.PauseTiming();
        editor.DestroyWindow();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpen)->Unit(benchmark::kMillisecond);

// An open editor on the database, its first ticks run.
class OpenEditor {
public:
    OpenEditor() {
        m_db.Open(Database().Path());
        m_set = std::make_unique<CFacilityCalendar>(&m_db);
        m_editor = std::make_unique<CDialogCalendar>(m_set.get(), nullptr);
        m_set->UpdateCells();
        m_editor->Create(IDD_CALENDAR_EDITOR);
        for (int i = 0; i < 3; ++i) {
            Tick();
        }
    }
    ~OpenEditor() { m_editor->DestroyWindow(); }
    void Tick() {
        m_editor->SendMessage(WM_TIMER, CDialogCalendar::kTimerId, 0);
        QApplication::processEvents();
    }
    void Nothing() {
        m_editor->SendMessage(WM_NULL, 0, 0);
        QApplication::processEvents();
    }

private:
    CDaoDatabase m_db;
    std::unique_ptr<CFacilityCalendar> m_set;
    std::unique_ptr<CDialogCalendar> m_editor;
};

void BM_UnhandledMessageBaseline(benchmark::State& state) {
    OpenEditor editor;
    for (auto _ : state) {
        editor.Nothing();
    }
}
BENCHMARK(BM_UnhandledMessageBaseline)->Unit(benchmark::kMicrosecond);

void BM_EditorIdleTick(benchmark::State& state) {
    OpenEditor editor;
    for (auto _ : state) {
        editor.Tick();
    }
}
BENCHMARK(BM_EditorIdleTick)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

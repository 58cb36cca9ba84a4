// The Calendar Editor on project databases of 1,000, 10,000 and 100,000 calendars, offscreen:
//   - opening it: the set bound to the SQLite database, the editor constructed (which loads the
//     set), the grid filled, the dialog laid out with OnInitDialog (lists filled: a name per
//     calendar), and the first paint of the whole dialog; goal under 300 ms for 10,000
//     calendars, growing no faster than n log n. The baseline in the same run is the load alone.
//   - the editor's part of it: the same without the load (the set loaded once beforehand);
//   - a sorted list given the names in id order (AddString: a binary search for each place, the
//     entries after it moved), against the toolkit's own list given the same names in their
//     sorted order (no search, nothing moved).
//   - one 50 ms timer tick with nothing changed (no box rewritten, nothing repainted), with the
//     events it leaves handled; goal under 50 us. The baseline is a message that no handler
//     takes, delivered the same way.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QComboBox>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DialogCalendar.h"
#include "dialogs/Resource.h"
#include "persistence/CalendarTables.h"
#include "persistence/FacilityCalendar.h"

namespace workcal {

// The benchmarks reach the editor's members as the tests do.
class CDialogCalendarTestAccess {
public:
    static CComboBox& Calendars(CDialogCalendar& d) { return d.m_comboCalendar; }
};

namespace {

COleDateTime TimeOf(int hour) {
    COleDateTime t;
    t.SetTime(hour, 0, 0);
    return t;
}

// A SQLite project database of `calendars` calendars, each an office week with a few exceptions,
// made once for the run.
class ProjectDatabase {
public:
    explicit ProjectDatabase(int calendars) {
        char pattern[] = "/tmp/workcal-bench-XXXXXX";
        m_dir = ::mkdtemp(pattern);
        m_path = m_dir + "/project.db";
        CDaoDatabase db;
        db.Create(CStringFromUtf8(m_path));
        CreateCalendarTables(db);
        CFacilityCalendar set(&db);
        for (int id = 1; id <= calendars; ++id) {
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
    ~ProjectDatabase() {
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    CString Path() const { return CStringFromUtf8(m_path); }

private:
    std::string m_dir;
    std::string m_path;
};

// The database of `calendars` calendars, made on first use.
const ProjectDatabase& Database(int calendars) {
    static std::map<int, std::unique_ptr<ProjectDatabase>> databases;
    std::unique_ptr<ProjectDatabase>& database = databases[calendars];
    if (!database) {
        database = std::make_unique<ProjectDatabase>(calendars);
    }
    return *database;
}

// The sizes measured: 1,000, 10,000 and 100,000 calendars.
void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000);
}

void BM_LoadBaseline(benchmark::State& state) {
    CDaoDatabase db;
    db.Open(Database(static_cast<int>(state.range(0))).Path());
    for (auto _ : state) {
        CFacilityCalendar set(&db);
        set.LoadCalendars();
        benchmark::DoNotOptimize(set.GetNumCalendars());
    }
}
BENCHMARK(BM_LoadBaseline)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_EditorOpen(benchmark::State& state) {
    CDaoDatabase db;
    db.Open(Database(static_cast<int>(state.range(0))).Path());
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
BENCHMARK(BM_EditorOpen)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// A set loaded once, which the editors below open on without loading it again.
class LoadedSet : public CFacilityCalendar {
public:
    explicit LoadedSet(CDaoDatabase* db) : CFacilityCalendar(db) {
        CFacilityCalendar::loadCalendars();
    }
    void loadCalendars() override {}
};

void BM_EditorOpenOnALoadedSet(benchmark::State& state) {
    CDaoDatabase db;
    db.Open(Database(static_cast<int>(state.range(0))).Path());
    LoadedSet set(&db);
    for (auto _ : state) {
        CDialogCalendar editor(&set, nullptr);
        set.UpdateCells();
        editor.Create(IDD_CALENDAR_EDITOR);
        editor.m_hWnd->repaint();
        state.PauseTiming();
        editor.DestroyWindow();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditorOpenOnALoadedSet)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// The calendar names of the database, in the set's (id) order.
std::vector<CString> Names(int calendars) {
    std::vector<CString> names;
    for (int id = 1; id <= calendars; ++id) {
        names.push_back(CStringFromUtf8("Calendar " + std::to_string(id)));
    }
    return names;
}

// A laid-out editor whose calendar list is filled again and again.
class EmptyEditor {
public:
    EmptyEditor() {
        m_set.AddNewCalendar(1, L"Calendar 1", false);
        m_editor = std::make_unique<CDialogCalendar>(&m_set, nullptr);
        m_set.UpdateCells();
        m_editor->Create(IDD_CALENDAR_EDITOR);
    }
    ~EmptyEditor() { m_editor->DestroyWindow(); }
    CComboBox& CalendarList() { return CDialogCalendarTestAccess::Calendars(*m_editor); }

private:
    CCalendar m_set;
    std::unique_ptr<CDialogCalendar> m_editor;
};

void BM_CalendarListFill(benchmark::State& state) {
    const std::vector<CString> names = Names(static_cast<int>(state.range(0)));
    EmptyEditor editor;
    CComboBox& list = editor.CalendarList();
    for (auto _ : state) {
        list.ResetContent();
        for (size_t i = 0; i < names.size(); ++i) {
            const int item = list.AddString(names[i]);
            list.SetItemData(item, i);
        }
        benchmark::DoNotOptimize(list.GetCount());
    }
}
BENCHMARK(BM_CalendarListFill)->Apply(Sizes)->Unit(benchmark::kMillisecond);

void BM_ToolkitListFillBaseline(benchmark::State& state) {
    std::vector<CString> names = Names(static_cast<int>(state.range(0)));
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) {
        return QString::compare(QString::fromStdWString(a.StdString()),
                                QString::fromStdWString(b.StdString()), Qt::CaseInsensitive) < 0;
    });
    QComboBox list;
    for (auto _ : state) {
        list.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            list.addItem(QString::fromStdWString(names[i].StdString()),
                         QVariant::fromValue<qulonglong>(i));
        }
        benchmark::DoNotOptimize(list.count());
    }
}
BENCHMARK(BM_ToolkitListFillBaseline)->Apply(Sizes)->Unit(benchmark::kMillisecond);

// An open editor on the database, its first ticks run.
class OpenEditor {
public:
    OpenEditor() {
        m_db.Open(Database(1000).Path());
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

// Driving the library's dialogs in tests: their controls through the test access classes, a
// modal run with a script and a watchdog, real clicks on buttons, list choices, the grid's cells
// and the scroll bar's parts, and waits for the editor's timer.
#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <functional>
#include <map>
#include <string>

#include "dialogs/DialogCalendar.h"
#include "dialogs/DialogHoliday.h"
#include "dialogs/DialogNewCal.h"
#include "dialogs/Module.h"
#include "dialogs/Resource.h"
#include "platform/ui/PaintDC.h"
#include "support/GridPoints.h"
#include "support/Printers.h"
#include "support/UiTesting.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

class CDialogCalendarTestAccess {
public:
    static CCalendarCanvas& Canvas(CDialogCalendar& d) { return d.m_canvas; }
    static CCalScroll& Scroll(CDialogCalendar& d) { return d.m_scroll; }
    static CComboBox& Years(CDialogCalendar& d) { return d.m_comboYear; }
    static CComboBox& Months(CDialogCalendar& d) { return d.m_comboMonth; }
    static CComboBox& Calendars(CDialogCalendar& d) { return d.m_comboCalendar; }
    static CTimeEdit& From(CDialogCalendar& d, int row) { return *d.m_fromBoxes[row]; }
    static CTimeEdit& To(CDialogCalendar& d, int row) { return *d.m_toBoxes[row]; }
    static CLegendCanvas& Legend(CDialogCalendar& d, int i) {
        return i == 0 ? d.m_legendWorking : i == 1 ? d.m_legendNonWorking : d.m_legendException;
    }
    static void Tick(CDialogCalendar& d) { d.OnTimer(CDialogCalendar::kTimerId); }
    static void FillCalendarList(CDialogCalendar& d) { d.initComboCalendar(); }
};

class CDialogNewCalTestAccess {
public:
    static CEdit& Name(CDialogNewCal& d) { return d.m_editName; }
    static CComboBox& CopyFrom(CDialogNewCal& d) { return d.m_comboCopyFrom; }
    static CButton& Blank(CDialogNewCal& d) { return d.m_radioBlank; }
    static CButton& Copy(CDialogNewCal& d) { return d.m_radioCopy; }
};

using Editor = CDialogCalendarTestAccess;

// Runs `dialog` modally with `script` inside its loop (the script ends it); its result.
inline int RunModal(CDialog& dialog, std::function<void()> script) {
    ModalWatchdog watchdog;
    WhenModal(std::move(script));
    return dialog.DoModal();
}

// Waits (handling events, the timers' included) until `condition` holds; the bound (ten
// seconds) is generous, for a loaded machine: a wait that succeeds ends at once.
inline bool WaitUntil(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, 10000);
}
// Waits until the editor's 50 ms timer has run once more, seen by its effect: the timer
// repaints the grid of a set whose latest change it has not taken over, and marks it taken
// (after it refreshed the time boxes, in the same tick).
inline bool WaitForEditorTick(CCalendar& set) {
    set.MarkCalendarUpdated(false);
    return WaitUntil([&] { return !set.IsCalendarUpdateNeeded(); });
}

inline QWidget* Item(CWnd& dialog, int id) {
    CWnd* item = dialog.GetDlgItem(id);
    return item != nullptr ? item->m_hWnd : nullptr;
}
// A real click in the middle of the control `id`.
inline void ClickItem(CWnd& dialog, int id) {
    QWidget* widget = Item(dialog, id);
    ASSERT_NE(widget, nullptr) << "no control " << id;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}
inline void ClickOk(CWnd& dialog) {
    ClickItem(dialog, IDOK);
}

// Opens the list and clicks its item `index`, as a user chooses.
inline void Choose(CComboBox& list, int index) {
    list.ShowDropDown(TRUE);
    QAbstractItemView* view = qobject_cast<QComboBox*>(list.m_hWnd)->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(item).center());
}
// The index of the item with `text`, or -1.
inline int IndexOf(CComboBox& list, const std::string& text) {
    for (int i = 0; i < list.GetCount(); ++i) {
        CString item;
        list.GetLBText(i, item);
        if (Utf8FromCString(item) == text) {
            return i;
        }
    }
    return -1;
}
inline std::vector<std::string> Items(CComboBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString item;
        list.GetLBText(i, item);
        items.push_back(Utf8FromCString(item));
    }
    return items;
}
inline std::string Selected(CComboBox& list) {
    const int sel = list.GetCurSel();
    if (sel < 0) {
        return "";
    }
    CString item;
    list.GetLBText(sel, item);
    return Utf8FromCString(item);
}
inline std::string TextOf(CWnd& wnd) {
    CString text;
    wnd.GetWindowText(text);
    return Utf8FromCString(text);
}

// Clicks into an edit box, types `text` over what it shows and leaves it with Tab (a time box
// stores its time as it loses the focus).
inline void TypeInto(CWnd& box, const QString& text) {
    QTest::mouseClick(box.m_hWnd, Qt::LeftButton, {}, QPoint(5, 5));
    auto* edit = qobject_cast<QLineEdit*>(box.m_hWnd);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Counts the paints a widget gets while it lives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    int Count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Paint) {
            ++m_count;
        }
        return false;
    }

private:
    QWidget* m_widget;
    int m_count = 0;
};

// A key pressed and released where the focus is, as a user types it.
inline void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}
inline void TypeText(const char* text) {
    QTest::keyClicks(QApplication::focusWidget(), QString::fromUtf8(text));
}

// Clicks grid item `item` (a cell or 42 + weekday header); `keys` held during the click.
inline void ClickGrid(CCalendarCanvas& canvas, int item, Qt::KeyboardModifiers keys = {}) {
    const CPoint p = GridPoints(canvas).at(item);
    if (keys != Qt::NoModifier) {
        const Qt::Key key = keys == Qt::ShiftModifier ? Qt::Key_Shift : Qt::Key_Control;
        QTest::keyPress(QApplication::focusWidget(), key, keys);
        Click(canvas, p, keys);
        QTest::keyRelease(QApplication::focusWidget(), key);
    } else {
        Click(canvas, p);
    }
}

// Clicks grid items of the editor (the first, then the others with Ctrl), clears the boxes,
// types the rows (From, To, From, ...) and applies.
inline void ApplyShifts(CDialogCalendar& d, const std::vector<int>& items,
                        const std::vector<std::string>& typed) {
    ClickGrid(CDialogCalendarTestAccess::Canvas(d), items[0]);
    for (size_t i = 1; i < items.size(); ++i) {
        ClickGrid(CDialogCalendarTestAccess::Canvas(d), items[i], Qt::ControlModifier);
    }
    ASSERT_TRUE(WaitUntil([&] { return CDialogCalendarTestAccess::From(d, 0).IsWindowEnabled(); }));
    ClickItem(d, IDC_BUTTON_CLEAR);
    for (size_t i = 0; i < typed.size(); ++i) {
        const int row = static_cast<int>(i / 2);
        TypeInto(i % 2 == 0 ? static_cast<CWnd&>(CDialogCalendarTestAccess::From(d, row))
                            : CDialogCalendarTestAccess::To(d, row),
                 QString::fromStdString(typed[i]));
    }
    ClickItem(d, IDC_BUTTON_APPLY);
}

// "Month Year" of the calendar's shown month.
inline std::string Shown(const CCalendar& set) {
    const COleDateTime d = set.GetCurrentDate();
    return std::to_string(d.GetMonth()) + "/" + std::to_string(d.GetYear());
}

// Replaces the help function while it lives and records what it was asked for.
class HelpRecorder {
public:
    HelpRecorder()
        : m_previous(SetHelpFunction([this](const char* path, long topic) {
              m_asked.push_back(std::string(path) + " #" + std::to_string(topic));
          })) {}
    ~HelpRecorder() { SetHelpFunction(std::move(m_previous)); }
    HelpRecorder(const HelpRecorder&) = delete;
    HelpRecorder& operator=(const HelpRecorder&) = delete;
    const std::vector<std::string>& Asked() const { return m_asked; }

private:
    std::vector<std::string> m_asked;
    HelpFunction m_previous;
};

}  // namespace workcal

// Helpers for the windowing tests: a watchdog for modal loops, scripts run inside a modal loop,
// a log of the messages a probe window receives, and real input through Qt Test (scroll bars
// included).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowHost.h"

namespace workcal {

// Fails the test and ends every modal loop (dialogs and message boxes) that is still running
// when the time is up, so that a loop that does not end cannot hang the run.
class ModalWatchdog {
public:
    explicit ModalWatchdog(int milliseconds = 10000) {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            ADD_FAILURE() << "a modal loop did not end";
            while (QWidget* box = QApplication::activeModalWidget()) {
                if (HostOf(box) != nullptr) {
                    break;
                }
                box->close();
            }
            for (CDialog* dialog : std::vector<CDialog*>(ModalDialogs())) {
                dialog->EndDialog(-1);
            }
        });
        m_timer.start(milliseconds);
    }

private:
    QTimer m_timer;
};

// Runs `script` once the next modal loop has started.
inline void WhenModal(std::function<void()> script) {
    QTimer::singleShot(0, std::move(script));
}

// Messages that probes saw, in order.
inline std::vector<std::string>& MessageLog() {
    static std::vector<std::string> log;
    return log;
}
inline void Log(const std::string& entry) {
    MessageLog().push_back(entry);
}

// Widget geometry of a window's client point, and real mouse input through the window (so that
// Qt routes it as a display would: to the widget under the mouse, or to the capturing one).
inline QPoint InWindow(CWnd& wnd, CPoint client) {
    WindowHostBase* host = HostOf(wnd.m_hWnd);
    return wnd.m_hWnd->mapTo(wnd.m_hWnd->window(),
                             QPoint(client.x, client.y) + host->ClientOrigin());
}
inline QWindow* WindowOf(CWnd& wnd) {
    return wnd.m_hWnd->window()->windowHandle();
}
inline void Press(CWnd& wnd, CPoint client, Qt::KeyboardModifiers keys = {},
                  Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(WindowOf(wnd), button, keys, InWindow(wnd, client));
}
inline void MoveTo(CWnd& wnd, CPoint client) {
    QTest::mouseMove(WindowOf(wnd), InWindow(wnd, client));
}
inline void Release(CWnd& wnd, CPoint client, Qt::KeyboardModifiers keys = {},
                    Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(WindowOf(wnd), button, keys, InWindow(wnd, client));
}
inline void Click(CWnd& wnd, CPoint client, Qt::KeyboardModifiers keys = {}) {
    Press(wnd, client, keys);
    Release(wnd, client, keys);
}

// The rectangle of a part of a vertical scroll bar, in its widget's pixels.
inline QRect ScrollPart(CScrollBar& scroll, QStyle::SubControl part) {
    auto* bar = qobject_cast<QScrollBar*>(scroll.m_hWnd);
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}
inline void ClickScrollPart(CScrollBar& scroll, QStyle::SubControl part) {
    QTest::mouseClick(scroll.m_hWnd, Qt::LeftButton, {}, ScrollPart(scroll, part).center());
}
// Drags the thumb by `dy` pixels and lets go.
inline void DragThumb(CScrollBar& scroll, int dy) {
    QWidget* bar = scroll.m_hWnd;
    const QPoint from = ScrollPart(scroll, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, from);
    QTest::mouseMove(bar, from + QPoint(0, dy / 2));
    QTest::mouseMove(bar, from + QPoint(0, dy));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, from + QPoint(0, dy));
}

// A list's items, counted as the list reads and takes them: a real QStandardItemModel (the one a
// combo box has of its own), so that the list works as before. It counts the texts read and the
// rows put in before the last one (each moves the rows after it).
class CountingListModel : public QStandardItemModel {
public:
    explicit CountingListModel(QObject* parent) : QStandardItemModel(parent) {
        QObject::connect(this, &QAbstractItemModel::rowsAboutToBeInserted, this,
                         [this](const QModelIndex&, int first, int) {
                             m_insertedBeforeTheEnd += first < rowCount() ? 1 : 0;
                         });
    }
    QVariant data(const QModelIndex& index, int role) const override {
        m_textsRead += role == Qt::DisplayRole ? 1 : 0;
        return QStandardItemModel::data(index, role);
    }
    // Gives `list` a counting model (empty: fill the list afterwards).
    static CountingListModel* Install(CComboBox& list) {
        auto* combo = qobject_cast<QComboBox*>(list.m_hWnd);
        auto* model = new CountingListModel(combo);
        combo->setModel(model);
        return model;
    }

    mutable long m_textsRead = 0;
    long m_insertedBeforeTheEnd = 0;
};

}  // namespace workcal

// Helpers for the windowing tests: a watchdog for modal loops, scripts run inside a modal loop,
// a log of the messages a probe window receives, and real input through Qt Test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/WindowHost.h"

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

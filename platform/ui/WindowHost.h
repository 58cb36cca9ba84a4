// Inside the windowing layer: the widgets that carry CWnds. A WindowHost<Q> is the Qt widget
// class Q whose events go first to the bound CWnd as messages (WindowDispatch::Event); what the
// CWnd leaves to the default processing goes on to Q's own handling. Not part of the interface.
#pragma once

#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/Wnd.h"

namespace workcal {

class CDialog;

// What a window keeps beside its widget.
struct WindowState {
    CWnd* owner = nullptr;           // the bound CWnd, or null
    int id = 0;                      // the control id in its dialog
    int order = 0;                   // the place in its dialog's template (the tab order)
    int kind = -1;                   // the template's DialogItemKind, -1 for other windows
    DWORD style = 0;                 // the platform's style bits
    int buddy = 0;                   // a label's buddy: the id of the control it labels
    std::map<int, UINT_PTR> timers;  // Qt timer id -> the platform's timer id
};

class WindowHostBase {
public:
    virtual ~WindowHostBase();
    virtual QWidget* Widget() = 0;
    // The widget's own handling of the event (the default processing).
    virtual bool BaseEvent(QEvent* event) = 0;
    // Draws the frame of a framed widget after an owner's paint.
    virtual void PaintFrame() {}
    // The client area's top-left corner in widget coordinates.
    virtual QPoint ClientOrigin() const { return QPoint(0, 0); }

    WindowState state;
};

// The host of a widget, or null when it carries no window of ours.
WindowHostBase* HostOf(const QWidget* widget);

struct WindowDispatch {
    // Delivers a widget event as the platform's message; true when it was taken.
    static bool Event(WindowHostBase& host, QEvent* event);
    // Delivers a message to `wnd` with the event whose default processing Default() runs.
    static LRESULT Call(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, QEvent* event,
                        bool* defaulted);
    static void Detach(WindowHostBase& host);
};

template <class Q>
class WindowHost : public Q, public WindowHostBase {
public:
    using Q::Q;
    ~WindowHost() override { WindowDispatch::Detach(*this); }
    QWidget* Widget() override { return this; }
    bool BaseEvent(QEvent* event) override { return Q::event(event); }

protected:
    bool event(QEvent* event) override { return WindowDispatch::Event(*this, event); }
};

// Framed widgets (statics) draw their frame after an owner's paint and have their client area
// inside it.
template <class Q>
class FramedWindowHost : public WindowHost<Q> {
public:
    using WindowHost<Q>::WindowHost;
    void PaintFrame() override {
        QPainter painter(this);
        this->drawFrame(&painter);
    }
    QPoint ClientOrigin() const override { return this->contentsRect().topLeft(); }
};

struct DialogItem;

}  // namespace workcal

class QFont;

namespace workcal {

// Makes the widget of a template's control (position and size in pixels) and the window object
// that carries it until a member control subclasses it.
WindowHostBase* CreateControlWidget(const DialogItem& item, int order, QWidget* parent,
                                    const QRect& rect, const QFont& font);
std::unique_ptr<CWnd> MakeControlObject(const DialogItem& item);
// Tells the control's parent of a user's act: WM_COMMAND with the id and `code`.
void NotifyParent(QWidget* control, UINT code);

// A window's text as the platform keeps it (a static's "&1" keeps its ampersand; the widget
// shows the mnemonic).
CString WidgetText(const QWidget* widget);
void SetWidgetText(QWidget* widget, const CString& text);

// The modal dialogs running now, innermost last.
std::vector<CDialog*>& ModalDialogs();

// Makes sure the message box of the toolkit stands behind the default message-box handler.
void InstallToolkitMessageBox();

}  // namespace workcal

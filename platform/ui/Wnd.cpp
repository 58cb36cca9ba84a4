/*
 * Carries the platform's window messages on Qt widgets. A widget event enters
 * WindowDispatch::Event, is translated into a message and goes through Call to the owner's
 * WindowProc, which searches the message maps from the most derived class towards CWnd. If no
 * entry takes it, or a handler calls Default(), the original event goes back to the widget's own
 * handling. The list headed by g_current records which messages are on the stack, and Default()
 * and DestroyWindow depend on it. Widget and CWnd point at each other through the host's owner
 * field and m_hWnd, so attaching, subclassing and destroying must keep both in step.
 */
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimerEvent>

#include <exception>
#include <string>

#include "platform/MessageBox.h"
#include "platform/dao/DaoException.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/WindowHost.h"

namespace workcal {

IMPLEMENT_DYNAMIC(CWnd, CObject)

namespace {

// The message being handled, innermost last: Default() runs the widget's handling of its event.
struct CurrentMessage {
    CWnd* wnd;
    UINT message;
    QEvent* event;  // null for a message sent from code
    // Set when the event has been handed to the widget, so that happens at most once per message.
    bool defaulted;
    // What the widget's own handling returned; Event passes it on to Qt.
    bool baseResult;
    CurrentMessage* outer;
};
// Points into Call's stack frames. Null means no message is being handled on this thread.
thread_local CurrentMessage* g_current = nullptr;
thread_local CWnd* g_mainWnd = nullptr;
// The widget that lost the focus last; the next WM_SETFOCUS names it.
QPointer<QWidget> g_lostFocus;

QWidget* Widget(const CWnd* wnd) {
    return wnd != nullptr ? wnd->m_hWnd : nullptr;
}

// Qt's codes for letters and digits equal the platform's, so they pass unchanged; function keys
// are consecutive in both, so F5 becomes VK_F1 + 4. A result of 0 means no counterpart, and
// Translate then leaves the event to the widget.
UINT VirtualKey(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) {
        return static_cast<UINT>(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    }
    switch (key) {
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Alt:
            return VK_MENU;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Tab:
        // Qt reports Shift+Tab as a key of its own; the platform has one Tab key and tells the two
        // apart by the state of Shift.
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Delete:
            return VK_DELETE;
        default:
            return 0;
    }
}

// buttons() holds the state after the event, so the flags of a WM_LBUTTONUP no longer include
// MK_LBUTTON.
UINT MouseFlags(const QMouseEvent* e) {
    UINT flags = 0;
    const Qt::MouseButtons buttons = e->buttons();
    if (buttons & Qt::LeftButton) {
        flags |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        flags |= MK_RBUTTON;
    }
    if (buttons & Qt::MiddleButton) {
        flags |= MK_MBUTTON;
    }
    if (e->modifiers() & Qt::ShiftModifier) {
        flags |= MK_SHIFT;
    }
    if (e->modifiers() & Qt::ControlModifier) {
        flags |= MK_CONTROL;
    }
    return flags;
}

void ReportException(const CString& text) {
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// A message made from a widget event; false when the event has none.
struct Translated {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Fills `out` from the event. On false the event must go to the widget's own handling, because no
// message stands for it.
bool Translate(WindowHostBase& host, QEvent* event, Translated& out) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:  // the second click of a double click is a click
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            const bool press = event->type() != QEvent::MouseButtonRelease;
            if (event->type() == QEvent::MouseMove) {
                out.message = WM_MOUSEMOVE;
            } else if (e->button() == Qt::LeftButton) {
                out.message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            } else if (e->button() == Qt::RightButton) {
                out.message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            } else {
                // A press or release of the middle or an extra button has no message here; the
                // middle button shows up just as a flag of other mouse messages.
                return false;
            }
            // Messages carry client coordinates: with a client origin of (2, 2), the widget point
            // (10, 7) becomes (8, 5). A point on the frame or left of it, as during a capture, can
            // be negative, so handlers must read the 16-bit halves as signed.
            const QPoint p = e->position().toPoint() - host.ClientOrigin();
            out.wParam = MouseFlags(e);
            out.lParam = MAKELPARAM(p.x(), p.y());
            return true;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* e = static_cast<QKeyEvent*>(event);
            const UINT key = VirtualKey(e->key());
            if (key == 0) {
                return false;
            }
            const bool down = event->type() == QEvent::KeyPress;
            out.message = down ? WM_KEYDOWN : WM_KEYUP;
            out.wParam = key;
            // Repeat count 1; bit 30: the key was down before; bit 31: it is being released.
            DWORD flags = 1;
            // A first press gives 0x00000001, an auto-repeat 0x40000001 and a release 0xC0000001.
            if (!down || e->isAutoRepeat()) {
                flags |= 1u << 30;
            }
            if (!down) {
                flags |= 1u << 31;
            }
            out.lParam = static_cast<LPARAM>(flags);
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut: {
            auto* e = static_cast<QFocusEvent*>(event);
            // A drop-down list that opens or closes does not move the focus: the toolkit's focus
            // events while its list is open (a popup window of its own) are not the platform's.
            if (e->reason() == Qt::PopupFocusReason ||
                QApplication::activePopupWidget() != nullptr) {
                return false;
            }
            QWidget* self = host.Widget();
            if (event->type() == QEvent::FocusOut) {
                // Qt has already switched its focus widget when it sends FocusOut, so this is the
                // widget gaining the focus, or null when the focus leaves the application.
                QWidget* next = QApplication::focusWidget();
                out.message = WM_KILLFOCUS;
                out.wParam = reinterpret_cast<WPARAM>(next != self ? next : nullptr);
                g_lostFocus = self;
            } else {
                QWidget* previous = g_lostFocus.data();
                out.message = WM_SETFOCUS;
                out.wParam = reinterpret_cast<WPARAM>(previous != self ? previous : nullptr);
                // Used up by one WM_SETFOCUS, so a later one cannot name an outdated widget. Being
                // a QPointer, it also reads as null if that widget was deleted in between.
                g_lostFocus = nullptr;
            }
            return true;
        }
        case QEvent::Paint:
            out.message = WM_PAINT;
            return true;
        case QEvent::Timer: {
            auto it = host.state.timers.find(static_cast<QTimerEvent*>(event)->timerId());
            // A timer that SetTimer did not start belongs to the widget itself, such as a text
            // cursor's blinking, and has to reach Qt's handling.
            if (it == host.state.timers.end()) {
                return false;
            }
            out.message = WM_TIMER;
            out.wParam = it->second;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

WindowHostBase::~WindowHostBase() = default;

// Casts sideways from the QWidget part of a WindowHost to its WindowHostBase part. A null widget
// or a plain Qt widget gives null, which is why callers pass m_hWnd without testing it first.
WindowHostBase* HostOf(const QWidget* widget) {
    return dynamic_cast<WindowHostBase*>(const_cast<QWidget*>(widget));
}

// --- Delivery ---

LRESULT WindowDispatch::Call(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, QEvent* event,
                             bool* defaulted) {
    // The record lives in this frame and is linked in front of the outer one. A message sent from
    // inside a handler therefore nests, and the outer message becomes current again when the inner
    // call returns.
    CurrentMessage current{wnd, message, event, false, false, g_current};
    g_current = &current;
    LRESULT result = 0;
    // An exception from a handler is reported here instead of unwinding through Qt's event loop,
    // and the result stays 0. The message box runs while this message is still current, so
    // messages handled in its loop nest inside it.
    try {
        result = wnd->WindowProc(message, wParam, lParam);
    } catch (CDaoException* e) {
        ReportException(TakeDaoExceptionText(e));
    } catch (const std::exception& e) {
        ReportException(CStringFromUtf8(e.what()));
    }
    g_current = current.outer;
    if (defaulted != nullptr) {
        *defaulted = current.defaulted;
    }
    // Once the widget has handled the event, its answer replaces the handler's return value. A
    // message sent from code has no event and keeps the handler's value.
    if (current.defaulted && event != nullptr) {
        return current.baseResult ? 1 : 0;
    }
    return result;
}

bool WindowDispatch::Event(WindowHostBase& host, QEvent* event) {
    CWnd* wnd = host.state.owner;
    // After a detach or unsubclass the widget goes on working as an ordinary Qt widget.
    if (wnd == nullptr) {
        return host.BaseEvent(event);
    }
    // The dialog sees a key press first; one that it takes does not reach the control's message
    // map as WM_KEYDOWN.
    if (event->type() == QEvent::KeyPress && CDialog::PreTranslateDialogKey(host.Widget(), event)) {
        return true;
    }
    // The dialog's mnemonics come before the toolkit's shortcuts: the key then arrives as a key
    // press, which the dialog manager takes.
    if (event->type() == QEvent::ShortcutOverride &&
        CDialog::IsDialogShortcut(host.Widget(), event)) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Close) {
        if (auto* dialog = dynamic_cast<CDialog*>(wnd)) {
            // Ignoring the event keeps Qt from hiding the dialog by itself; the IDCANCEL command
            // decides what happens, as if Cancel had been clicked. The lParam of 0 says that no
            // control sent it.
            event->ignore();
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
            return true;
        }
    }
    Translated m;
    if (!Translate(host, event, m)) {
        return host.BaseEvent(event);
    }
    // The handler may destroy the window, so the widget and its host may be used after Call just
    // when this pointer is still set.
    QPointer<QWidget> alive(host.Widget());
    bool defaulted = false;
    const LRESULT result = Call(wnd, m.message, m.wParam, m.lParam, event, &defaulted);
    // The handler may have moved the focus on, in which case the dialog must not be told that it
    // arrived here.
    if (m.message == WM_SETFOCUS && alive && alive->hasFocus()) {
        CDialog::FocusArrived(alive);
    }
    // The widget has already done its own processing, including its frame on a paint, and has set
    // the event's accepted state.
    if (defaulted) {
        return result != 0;
    }
    if (m.message == WM_PAINT && alive) {
        host.PaintFrame();
    }
    // Without this Qt could pass an ignored mouse or key event on to the parent widget, which
    // would then handle it a second time.
    event->accept();
    return true;
}

// Cuts both links between widget and CWnd and stops the timers. DestroyWindow calls it and
// ~WindowHost calls it again; the second run finds no timers and no owner and changes nothing.
void WindowDispatch::Detach(WindowHostBase& host) {
    for (const auto& [qtId, id] : host.state.timers) {
        (void)id;
        host.Widget()->killTimer(qtId);
    }
    host.state.timers.clear();
    if (host.state.owner != nullptr && host.state.owner->m_hWnd == host.Widget()) {
        host.state.owner->m_hWnd = nullptr;
    }
    host.state.owner = nullptr;
}

// --- CWnd ---

CWnd::CWnd() {
    InstallToolkitMessageBox();
}

// Destroys a widget this object created, but just lets go of one it subclassed. By now the derived
// parts are gone, so a WM_DESTROY sent from here no longer reaches a derived class's handler; a
// class that needs it must call DestroyWindow earlier.
CWnd::~CWnd() {
    if (m_hWnd == nullptr) {
        return;
    }
    if (m_ownsWidget) {
        DestroyWindow();
    } else {
        UnsubclassWindow();
    }
}

// Null both for a widget that is not a host and for a host without an owner; no temporary CWnd is
// made.
CWnd* CWnd::FromHandle(HWND hwnd) {
    WindowHostBase* host = HostOf(hwnd);
    return host != nullptr ? host->state.owner : nullptr;
}

BOOL IsWindow(HWND hwnd) {
    return HostOf(hwnd) != nullptr ? TRUE : FALSE;
}

// The widget must be a WindowHost, since the host is used without a test. Ownership makes ~CWnd
// destroy the widget.
void CWnd::attachOwnedWidget(HWND widget) {
    WindowHostBase* host = HostOf(widget);
    host->state.owner = this;
    m_hWnd = widget;
    m_ownsWidget = true;
}

// Fails if the object already has a window. The rectangle's right and bottom are exclusive: left
// 10 and right 110 give a width of 100.
BOOL CWnd::Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (m_hWnd != nullptr) {
        return FALSE;
    }
    auto* widget = new WindowHost<QWidget>(Widget(parent));
    widget->state.id = static_cast<int>(id);
    widget->state.style = style;
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    widget->setWindowTitle(QString::fromStdWString(caption != nullptr ? caption : L""));
    // Bound before show(), so that the events showing causes already arrive here as messages.
    attachOwnedWidget(widget);
    if ((style & WS_VISIBLE) != 0) {
        widget->show();
    }
    return TRUE;
}

namespace {

// Walks the widget tree depth first, parent before children. A child without a CWnd gets no
// message, but its own children are still visited.
void SendDestroy(QWidget* widget) {
    if (CWnd* wnd = CWnd::FromHandle(widget)) {
        wnd->SendMessage(WM_DESTROY);
    }
    for (QObject* child : widget->children()) {
        if (child->isWidgetType()) {
            SendDestroy(static_cast<QWidget*>(child));
        }
    }
}

}  // namespace

BOOL CWnd::DestroyWindow() {
    QWidget* widget = m_hWnd;
    if (widget == nullptr) {
        return FALSE;
    }
    // The window first, then its children, as the platform does.
    QPointer<QWidget> alive(widget);
    SendDestroy(widget);
    // A WM_DESTROY handler may have deleted the widget itself; then nothing is left to detach or
    // delete.
    if (!alive) {
        return TRUE;
    }
    WindowHostBase* host = HostOf(widget);
    // While any message is being handled, the window (or a child of it) may be the one whose
    // event is on the stack: it goes once the event loop comes back.
    const bool busy = g_current != nullptr;
    if (host != nullptr) {
        // Detached before hide() and the deletion, so the events these cause no longer reach this
        // object. Child widgets keep their owners until Qt deletes them with the parent, when
        // ~WindowHost clears each owner's m_hWnd.
        WindowDispatch::Detach(*host);
    }
    m_hWnd = nullptr;
    m_ownsWidget = false;
    widget->hide();
    if (busy) {
        widget->deleteLater();  // its own event is still being handled
    } else {
        delete widget;
    }
    return TRUE;
}

// Takes over the messages of an existing widget without taking ownership. Id, style and timers are
// kept in the host and so survive the change of owner. Fails when this object already has a
// window.
BOOL CWnd::SubclassWindow(HWND hwnd) {
    WindowHostBase* host = HostOf(hwnd);
    if (host == nullptr || m_hWnd != nullptr) {
        return FALSE;
    }
    if (CWnd* previous = host->state.owner; previous != nullptr && previous != this) {
        // The old owner must forget the widget, or its destructor would still act on it.
        previous->m_hWnd = nullptr;
        previous->m_ownsWidget = false;
    }
    host->state.owner = this;
    m_hWnd = hwnd;
    return TRUE;
}

// GetDlgItem returns the control's present CWnd, so a control that has no owner cannot be
// subclassed this way and gives FALSE.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    CWnd* item = parent != nullptr ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    return item != nullptr ? SubclassWindow(item->m_hWnd) : FALSE;
}

// Leaves the widget alive and returns it; its events then go straight to Qt's handling.
HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (WindowHostBase* host = HostOf(hwnd); host != nullptr && host->state.owner == this) {
        host->state.owner = nullptr;
    }
    m_hWnd = nullptr;
    m_ownsWidget = false;
    return hwnd;
}

CWnd* CWnd::GetParent() const {
    return m_hWnd != nullptr ? FromHandle(m_hWnd->parentWidget()) : nullptr;
}

// Looks at direct children alone. The first host with the id ends the search, even if it has no
// owner and the result is therefore null.
CWnd* CWnd::GetDlgItem(int id) const {
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    for (QObject* child : m_hWnd->children()) {
        if (!child->isWidgetType()) {
            continue;
        }
        WindowHostBase* host = HostOf(static_cast<QWidget*>(child));
        if (host != nullptr && host->state.id == id) {
            return host->state.owner;
        }
    }
    return nullptr;
}

int CWnd::GetDlgCtrlID() const {
    WindowHostBase* host = HostOf(m_hWnd);
    return host != nullptr ? host->state.id : 0;
}

DWORD CWnd::GetStyle() const {
    WindowHostBase* host = HostOf(m_hWnd);
    if (host == nullptr) {
        return 0;
    }
    // The stored bits date from creation, so visibility and enabling are read from the widget
    // instead. Qt counts a widget inside a hidden or disabled parent as hidden or disabled too.
    DWORD style = host->state.style & ~(WS_DISABLED | WS_VISIBLE);
    if (!m_hWnd->isEnabled()) {
        style |= WS_DISABLED;
    }
    if (m_hWnd->isVisible()) {
        style |= WS_VISIBLE;
    }
    // The default frame moves between a dialog's push buttons with the focus.
    if (auto* button = qobject_cast<QPushButton*>(m_hWnd)) {
        style = (style & ~BS_DEFPUSHBUTTON) | (button->isDefault() ? BS_DEFPUSHBUTTON : 0);
    }
    return style;
}

// Returns the state before the call, not success: enabling a disabled window gives TRUE, enabling
// an enabled one FALSE.
BOOL CWnd::EnableWindow(BOOL enable) {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    const bool wasDisabled = !m_hWnd->isEnabled();
    m_hWnd->setEnabled(enable != FALSE);
    return wasDisabled ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd != nullptr && m_hWnd->isEnabled() ? TRUE : FALSE;
}

// Returns whether the window was visible before. Show codes other than SW_HIDE all simply make it
// visible.
BOOL CWnd::ShowWindow(int show) {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    const bool wasVisible = m_hWnd->isVisible();
    m_hWnd->setVisible(show != SW_HIDE);
    return wasVisible ? TRUE : FALSE;
}

BOOL CWnd::IsWindowVisible() const {
    return m_hWnd != nullptr && m_hWnd->isVisible() ? TRUE : FALSE;
}

void CWnd::GetClientRect(RECT* rect) const {
    *rect = RECT{0, 0, 0, 0};
    if (WindowHostBase* host = HostOf(m_hWnd)) {
        const QPoint origin = host->ClientOrigin();
        // The client area lies inside a frame of equal width on every side.
        rect->right = m_hWnd->width() - 2 * origin.x();
        rect->bottom = m_hWnd->height() - 2 * origin.y();
    }
}

void CWnd::GetWindowRect(RECT* rect) const {
    *rect = RECT{0, 0, 0, 0};
    if (m_hWnd != nullptr) {
        const QPoint topLeft = m_hWnd->mapToGlobal(QPoint(0, 0));
        *rect = RECT{topLeft.x(), topLeft.y(), topLeft.x() + m_hWnd->width(),
                     topLeft.y() + m_hWnd->height()};
    }
}

// Adds the frame offset before mapping, while ScreenToClient subtracts it after mapping, so the
// two undo each other. Without a window the point stays unchanged.
void CWnd::ClientToScreen(POINT* point) const {
    if (WindowHostBase* host = HostOf(m_hWnd)) {
        const QPoint p = m_hWnd->mapToGlobal(QPoint(point->x, point->y) + host->ClientOrigin());
        *point = POINT{p.x(), p.y()};
    }
}

void CWnd::ScreenToClient(POINT* point) const {
    if (WindowHostBase* host = HostOf(m_hWnd)) {
        const QPoint p = m_hWnd->mapFromGlobal(QPoint(point->x, point->y)) - host->ClientOrigin();
        *point = POINT{p.x(), p.y()};
    }
}

void CWnd::ScreenToClient(RECT* rect) const {
    POINT topLeft{rect->left, rect->top};
    POINT bottomRight{rect->right, rect->bottom};
    ScreenToClient(&topLeft);
    ScreenToClient(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    if (m_hWnd != nullptr) {
        m_hWnd->setGeometry(x, y, width, height);
        if (repaint) {
            m_hWnd->update();
        }
    }
}

void CWnd::SetWindowText(const wchar_t* text) {
    if (m_hWnd != nullptr) {
        SetWidgetText(m_hWnd, CString(text != nullptr ? text : L""));
    }
}

void CWnd::GetWindowText(CString& text) const {
    text = m_hWnd != nullptr ? WidgetText(m_hWnd) : CString();
}

int CWnd::GetWindowTextLength() const {
    CString text;
    GetWindowText(text);
    return text.GetLength();
}

void CWnd::Invalidate(BOOL /*erase: every paint starts on the erased background*/) {
    if (m_hWnd != nullptr) {
        // Schedules a paint; requests made before the event loop runs are merged into one
        // WM_PAINT.
        m_hWnd->update();
    }
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    WindowHostBase* host = HostOf(m_hWnd);
    if (host == nullptr) {
        return;
    }
    if (rect == nullptr) {
        Invalidate(erase);
        return;
    }
    const QPoint origin = host->ClientOrigin();
    // Shifts the client rectangle into widget coordinates: (0, 0, 10, 10) with an origin of (2, 2)
    // updates 10 by 10 pixels from (2, 2).
    m_hWnd->update(QRect(rect->left + origin.x(), rect->top + origin.y(), rect->right - rect->left,
                         rect->bottom - rect->top));
}

void CWnd::UpdateWindow() {
    if (m_hWnd != nullptr) {
        // Unlike update(), this paints before it returns, so the WM_PAINT handler runs inside this
        // call.
        m_hWnd->repaint();
    }
}

CWnd* CWnd::SetFocus() {
    // Read before the focus moves, because the result is the former holder. It is null if that was
    // not one of our windows.
    CWnd* previous = FromHandle(QApplication::focusWidget());
    if (m_hWnd != nullptr) {
        m_hWnd->setFocus(Qt::OtherFocusReason);
    }
    return previous;
}

CWnd* CWnd::GetFocus() {
    return FromHandle(QApplication::focusWidget());
}

CWnd* CWnd::SetCapture() {
    CWnd* previous = GetCapture();
    if (m_hWnd != nullptr) {
        m_hWnd->grabMouse();
    }
    return previous;
}

CWnd* CWnd::GetCapture() {
    return FromHandle(QWidget::mouseGrabber());
}

// Frees the mouse from whichever widget of the application holds it, and reports TRUE even when
// none does.
BOOL ReleaseCapture() {
    if (QWidget* grabber = QWidget::mouseGrabber()) {
        grabber->releaseMouse();
    }
    return TRUE;
}

// Knows the three modifier keys; any other key reads as up. The state is the keyboard's at this
// moment, not that of the event being handled. A pressed key sets the top bit, so the result is
// negative.
SHORT GetKeyState(int virtualKey) {
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    bool down = false;
    switch (virtualKey) {
        case VK_SHIFT:
            down = (modifiers & Qt::ShiftModifier) != 0;
            break;
        case VK_CONTROL:
            down = (modifiers & Qt::ControlModifier) != 0;
            break;
        case VK_MENU:
            down = (modifiers & Qt::AltModifier) != 0;
            break;
        default:
            break;
    }
    return down ? static_cast<SHORT>(0x8000) : 0;
}

// Qt assigns its own timer ids, so the map leads back to the caller's. An id of 0 is refused
// because 0 is the failure result.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapse, void* /*unused*/) {
    WindowHostBase* host = HostOf(m_hWnd);
    if (host == nullptr || id == 0) {
        return 0;
    }
    // Reusing an id replaces its timer: SetTimer(7, 500) followed by SetTimer(7, 100) leaves one
    // entry, firing every 100 ms.
    KillTimer(id);
    const int qtId = m_hWnd->startTimer(static_cast<int>(elapse));
    if (qtId == 0) {
        return 0;
    }
    host->state.timers[qtId] = id;
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    WindowHostBase* host = HostOf(m_hWnd);
    if (host == nullptr) {
        return FALSE;
    }
    // The map is keyed by Qt's id for the lookup in Translate, so the platform's id has to be
    // searched for among the values.
    for (auto it = host->state.timers.begin(); it != host->state.timers.end(); ++it) {
        if (it->second == id) {
            m_hWnd->killTimer(it->first);
            host->state.timers.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

// Runs the handler before returning. With no event attached, Default() inside it has nothing to
// hand to the widget and gives 0.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowDispatch::Call(this, message, wParam, lParam, nullptr, nullptr);
}

// --- Message maps ---

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
    // The root of every map chain: the null handler ends FindEntry's inner loop and the null base
    // pointer its outer one.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, nullptr}};
    static const AFX_MSGMAP messageMap = {nullptr, entries};
    return &messageMap;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

namespace {

// The first entry for the message (and, for commands, its code and id), most derived class first.
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id) {
    const bool command = message == WM_COMMAND || message == WM_REFLECT_BASE + WM_COMMAND;
    for (; map != nullptr; map = map->pfnGetBaseMap != nullptr ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->handler != nullptr; ++e) {
            if (e->nMessage != message) {
                continue;
            }
            // Plain messages match by number alone. WM_COMMAND also needs the code and the id, a
            // reflected command just the code, because the control receiving it is already the one
            // meant.
            if (!command || (e->nCode == code && (message != WM_COMMAND || e->nID == id))) {
                return e;
            }
        }
    }
    return nullptr;
}

}  // namespace

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_COMMAND) {
        // The handler's return value is dropped for commands; the caller gets 0.
        return OnCommand(wParam, lParam);
    }
    const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), message, 0, 0);
    if (entry != nullptr) {
        *result = entry->handler(this, wParam, lParam);
        return TRUE;
    }
    // A scroll bar's notification that the parent does not take goes back to the scroll bar.
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
        CWnd* control = FromHandle(reinterpret_cast<HWND>(lParam));
        if (control != nullptr && control != this) {
            return control->OnChildNotify(message, wParam, lParam, result);
        }
    }
    return FALSE;
}

// Offers the notification to the control that sent it and, if it declines, to this window's map. A
// wParam of 0x01000005 means id 5 with code 0x100. With an lParam of 0 there is no control, and
// the map is searched directly.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    LRESULT result = 0;
    CWnd* control = FromHandle(reinterpret_cast<HWND>(lParam));
    if (control != nullptr && control != this &&
        control->OnChildNotify(WM_COMMAND, wParam, lParam, &result)) {
        return TRUE;
    }
    const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), WM_COMMAND, code, id);
    if (entry == nullptr) {
        return FALSE;
    }
    entry->handler(this, wParam, lParam);
    return TRUE;
}

// Searches this control's own map under the message number shifted by WM_REFLECT_BASE, which keeps
// reflected entries apart from those for messages of its own children. TRUE means the parent is
// not asked.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const UINT code = message == WM_COMMAND ? HIWORD(wParam) : 0;
    const AFX_MSGMAP_ENTRY* entry = FindEntry(GetMessageMap(), WM_REFLECT_BASE + message, code, 0);
    if (entry == nullptr) {
        return FALSE;
    }
    *result = entry->handler(this, wParam, lParam);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    CurrentMessage* current = g_current;
    // The event may be handed on just for the innermost message, by the window and for the message
    // number it came with, and once. Anything else, such as a message sent from code, has no
    // default action and gives 0.
    if (current == nullptr || current->wnd != this || current->message != message ||
        current->event == nullptr || current->defaulted) {
        return 0;
    }
    // Set before BaseEvent, so a nested call for the same message cannot process the event twice.
    current->defaulted = true;
    WindowHostBase* host = HostOf(m_hWnd);
    // The widget gets the original event, whatever parameters the handler passed. If the handler
    // has destroyed the window, m_hWnd is null and the result is false.
    current->baseResult = host != nullptr && host->BaseEvent(current->event);
    return 0;
}

LRESULT CWnd::Default() {
    CurrentMessage* current = g_current;
    if (current == nullptr || current->wnd != this) {
        return 0;
    }
    return DefWindowProc(current->message, 0, 0);
}

// This and the following handlers let an override call its base version to get the widget's own
// processing; an override that does not call it suppresses that processing.
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}

CWnd* AfxGetMainWnd() {
    return g_mainWnd;
}

// Keeps a plain pointer, one per thread, without ownership. It must be reset before the object
// dies, because the message box follows it to find its owner.
void AfxSetMainWnd(CWnd* window) {
    g_mainWnd = window;
}

}  // namespace workcal

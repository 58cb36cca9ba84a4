// CWnd: a window of the windowing platform, standing on a real Qt widget.
//
// Each CWnd is bound to at most one widget (m_hWnd) and each widget to at most one CWnd. The
// widget's events reach the CWnd as the platform's messages (WM_LBUTTONDOWN with the client point
// and the key flags, WM_SETFOCUS with the window that lost the focus, WM_PAINT, WM_TIMER with its
// id, ...); SendMessage delivers a message the same way. A message goes through the class's
// message map, searched from the most derived class to CWnd; a message no entry takes gets the
// default processing, which for a message made from a widget event is the widget's own handling
// of that event. A handler asks for the default processing itself with Default().
//
// Notifications: a control tells its parent of a user's act with WM_COMMAND (its id and code
// in wParam, its window in lParam) or WM_VSCROLL; the parent first offers the notification back
// to the control (reflection, ON_CONTROL_REFLECT / ON_WM_VSCROLL_REFLECT), then to its own map.
// Only a user's act notifies: setting a control's state from code sends nothing.
//
// A CDaoException* (or any std::exception) that a handler lets out is caught where the message
// was delivered: its text is shown once in a message box and the exception is deleted, so that
// no C++ exception crosses the toolkit's event loop.
#pragma once

#include "platform/Geometry.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/ui/Messages.h"

class QWidget;

namespace workcal {

class CWnd;
class CScrollBar;

// A window handle is the widget itself.
using HWND = QWidget*;

// One entry of a message map. `handler` unpacks the parameters and calls the named member
// function on the window (which is of the class whose map holds the entry).
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_*, WM_COMMAND, or WM_REFLECT_BASE + a notifying message
    UINT nCode;     // the notification code of WM_COMMAND entries
    UINT nID;       // the control or command id of WM_COMMAND entries
    LRESULT (*handler)(CWnd* self, WPARAM wParam, LPARAM lParam);  // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null for CWnd's own map
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
    const AFX_MSGMAP* GetMessageMap() const override; \
                                                      \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const AFX_MSGMAP* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                     \
    }                                                   \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {   \
        using ThisClass = theClass;                     \
        using TheBaseClass = baseClass;                 \
        static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                             \
    { 0, 0, 0, nullptr }                                                              \
    }                                                                                 \
    ;                                                                                 \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &messageMap;                                                               \
    }

#define WORKCAL_HANDLER(body) [](CWnd * self_, WPARAM wParam_, LPARAM lParam_) -> LRESULT body
#define WORKCAL_SELF static_cast<ThisClass*>(self_)

#define ON_WM_PAINT()                  \
    {WM_PAINT, 0, 0, WORKCAL_HANDLER({ \
         (void)wParam_;                \
         (void)lParam_;                \
         WORKCAL_SELF->OnPaint();      \
         return 0;                     \
     })},
#define ON_WM_DESTROY()                  \
    {WM_DESTROY, 0, 0, WORKCAL_HANDLER({ \
         (void)wParam_;                  \
         (void)lParam_;                  \
         WORKCAL_SELF->OnDestroy();      \
         return 0;                       \
     })},
#define ON_WM_TIMER()                                           \
    {WM_TIMER, 0, 0, WORKCAL_HANDLER({                          \
         (void)lParam_;                                         \
         WORKCAL_SELF->OnTimer(static_cast<UINT_PTR>(wParam_)); \
         return 0;                                              \
     })},
#define WORKCAL_ON_FOCUS(message, name)                                         \
    {message, 0, 0, WORKCAL_HANDLER({                                           \
         (void)lParam_;                                                         \
         WORKCAL_SELF->name(CWnd::FromHandle(reinterpret_cast<HWND>(wParam_))); \
         return 0;                                                              \
     })},
#define ON_WM_SETFOCUS() WORKCAL_ON_FOCUS(WM_SETFOCUS, OnSetFocus)
#define ON_WM_KILLFOCUS() WORKCAL_ON_FOCUS(WM_KILLFOCUS, OnKillFocus)
#define WORKCAL_ON_MOUSE(message, name)                                            \
    {message, 0, 0, WORKCAL_HANDLER({                                              \
         WORKCAL_SELF->name(static_cast<UINT>(wParam_),                            \
                            CPoint(GET_X_LPARAM(lParam_), GET_Y_LPARAM(lParam_))); \
         return 0;                                                                 \
     })},
#define ON_WM_LBUTTONDOWN() WORKCAL_ON_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() WORKCAL_ON_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_MOUSEMOVE() WORKCAL_ON_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_RBUTTONDOWN() WORKCAL_ON_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define WORKCAL_ON_KEY(message, name)                                                         \
    {message, 0, 0, WORKCAL_HANDLER({                                                         \
         WORKCAL_SELF->name(static_cast<UINT>(wParam_), LOWORD(static_cast<WPARAM>(lParam_)), \
                            HIWORD(static_cast<WPARAM>(lParam_)));                            \
         return 0;                                                                            \
     })},
#define ON_WM_KEYDOWN() WORKCAL_ON_KEY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() WORKCAL_ON_KEY(WM_KEYUP, OnKeyUp)
#define ON_WM_VSCROLL()                                                                    \
    {WM_VSCROLL, 0, 0, WORKCAL_HANDLER({                                                   \
         WORKCAL_SELF->OnVScroll(                                                          \
             LOWORD(wParam_), HIWORD(wParam_),                                             \
             static_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam_)))); \
         return 0;                                                                         \
     })},
// The scroll bar's own copy of the WM_VSCROLL it sent: VScroll(code, position).
#define ON_WM_VSCROLL_REFLECT()                                   \
    {WM_REFLECT_BASE + WM_VSCROLL, 0, 0, WORKCAL_HANDLER({        \
         (void)lParam_;                                           \
         WORKCAL_SELF->VScroll(LOWORD(wParam_), HIWORD(wParam_)); \
         return 0;                                                \
     })},
// LRESULT fn(WPARAM, LPARAM) for any message.
#define ON_MESSAGE(message, fn) \
    {message, 0, 0, WORKCAL_HANDLER({ return WORKCAL_SELF->fn(wParam_, lParam_); })},
// void fn() for a notification `code` from control `id`.
#define ON_CONTROL(code, id, fn)                                                   \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), WORKCAL_HANDLER({ \
         (void)wParam_;                                                            \
         (void)lParam_;                                                            \
         WORKCAL_SELF->fn();                                                       \
         return 0;                                                                 \
     })},
#define ON_COMMAND(id, fn) ON_CONTROL(0, id, fn)
#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
// void fn() on the control for its own notification `code`.
#define ON_CONTROL_REFLECT(code, fn)                                             \
    {WM_REFLECT_BASE + WM_COMMAND, static_cast<UINT>(code), 0, WORKCAL_HANDLER({ \
         (void)wParam_;                                                          \
         (void)lParam_;                                                          \
         WORKCAL_SELF->fn();                                                     \
         return 0;                                                               \
     })},

// The state of a key from GetKeyState: the high-order bit is set while the key is down.
SHORT GetKeyState(int virtualKey);
// Ends the mouse capture of whichever window has it.
BOOL ReleaseCapture();
// True when `hwnd` is a live widget.
BOOL IsWindow(HWND hwnd);

class CWnd : public CObject {
    DECLARE_DYNAMIC(CWnd)

public:
    CWnd();
    // Destroys the window when this object made it; a subclassed window lives on.
    ~CWnd() override;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The window object bound to a widget, or null.
    static CWnd* FromHandle(HWND hwnd);

    // Makes a plain window (a top-level one without parent); `rect` in pixels.
    BOOL Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Sends WM_DESTROY to the window and then to its children, and frees the widgets.
    virtual BOOL DestroyWindow();
    // Binds this object to an existing widget (the window's messages come here from now on).
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL IsWindow() const { return ::workcal::IsWindow(m_hWnd); }
    CWnd* GetParent() const;
    CWnd* GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    DWORD GetStyle() const;

    BOOL EnableWindow(BOOL enable = TRUE);  // returns TRUE when the window was disabled
    BOOL IsWindowEnabled() const;
    BOOL ShowWindow(int show);  // SW_HIDE 0, SW_SHOW 5; returns TRUE when it was visible
    BOOL IsWindowVisible() const;
    void SetWindowText(const wchar_t* text);
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const;

    // The client area: (0, 0) to its size, inside any border.
    void GetClientRect(RECT* rect) const;
    // The window's outer rectangle, in screen coordinates.
    void GetWindowRect(RECT* rect) const;
    void ClientToScreen(POINT* point) const;
    void ScreenToClient(POINT* point) const;
    void ScreenToClient(RECT* rect) const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);

    // Asks for a paint of the whole client area (or of `rect`, client coordinates; null for all).
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    // Paints now what is waiting to be painted.
    void UpdateWindow();

    // Gives this window the keyboard focus; returns the window that had it (null for none or a
    // window that is no CWnd). WM_KILLFOCUS reaches the old window before WM_SETFOCUS this one.
    CWnd* SetFocus();
    static CWnd* GetFocus();
    // Mouse moves and button releases anywhere reach this window until ReleaseCapture.
    CWnd* SetCapture();
    static CWnd* GetCapture();

    // Starts (or restarts) timer `id`: WM_TIMER with the id every `elapse` milliseconds.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, void* unused = nullptr);
    BOOL KillTimer(UINT_PTR id);

    // Delivers the message now, through the message map.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    HWND m_hWnd = nullptr;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The message map, then the default processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // True when an entry of the map took the message.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: offered to the control first, then to the map's command entries.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A notification this window sent its parent, offered back to it; true when handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The default processing of the message being handled.
    LRESULT Default();

    // Handlers that do the default processing; derived classes call them from their own.
    void OnSetFocus(CWnd* oldWnd);
    void OnKillFocus(CWnd* newWnd);
    void OnPaint();
    void OnTimer(UINT_PTR id);
    void OnDestroy();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnVScroll(UINT code, UINT position, CScrollBar* scrollBar);

    // Binds a new widget to this object, which then owns it.
    void attachOwnedWidget(HWND widget);

private:
    friend struct WindowDispatch;
    bool m_ownsWidget = false;  // DestroyWindow frees the widget when this object goes
};

// The windows shown without a parent of their own are owned by the thread's main window, when
// the host set one (none by default).
CWnd* AfxGetMainWnd();
void AfxSetMainWnd(CWnd* window);

constexpr int SW_HIDE = 0;
constexpr int SW_SHOW = 5;

}  // namespace workcal

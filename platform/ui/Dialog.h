// CDialog: a dialog box made from a template (DialogTemplate.h), modal (DoModal) or modeless
// (Create), with the platform's dialog manager in front of its controls:
//   - Tab and Shift+Tab move the focus to the next and previous tab stop in template order
//     (enabled and visible controls with WS_TABSTOP, wrapping around);
//   - Enter presses the focused push button, or else the default push button (IDOK when the
//     template has none); Esc presses Cancel (IDCANCEL); closing the window is Cancel too;
//   - F1 sends WM_COMMANDHELP to the innermost modal dialog.
// The dialog sees these keys before the focused control does, so they work while a control that
// passes no key on has the focus.
//
// DoModal lays the template out, runs OnInitDialog (which exchanges data with DoDataExchange:
// DDX_Control binds member controls to their ids), puts the focus on the first tab stop when
// OnInitDialog returns TRUE, and runs a modal loop until EndDialog; it returns EndDialog's code
// (-1 when the template is unknown or no application runs). A dialog without a parent is owned
// by the thread's main window, or else by the innermost modal dialog, so it never opens behind
// it. The window is destroyed (WM_DESTROY) before DoModal returns.
#pragma once

#include <memory>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/Wnd.h"

class QEvent;
class QEventLoop;

// The direction and the dialog of a data exchange.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;
};

// Binds `control` to the dialog's control `id` (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// A check box's or radio button's state to and from `value` (0 unchecked, 1 checked).
void DDX_Check(CDataExchange* dx, int id, int& value);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    virtual int DoModal();
    // Makes and shows the dialog without a modal loop.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Ends the modal loop with `result` (a modeless dialog is hidden).
    void EndDialog(int result);
    // Runs DoDataExchange in the given direction.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    // The next (or previous) tab stop after `control` in template order; the first (or last)
    // for null.
    CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
    // The id of the default push button (IDOK without one).
    UINT GetDefID() const;

    // The dialog manager's keys, for the windowing layer: true when the key was the dialog's.
    static bool PreTranslateDialogKey(QWidget* widget, QEvent* event);

protected:
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange* dx);
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    bool createWindow(UINT templateId, CWnd* parent, bool modal);
    bool handleKey(QWidget* focus, QEvent* event);
    void focusFirstTabStop();

    int m_result = -1;
    bool m_ending = false;
    QEventLoop* m_loop = nullptr;                         // the running modal loop
    std::vector<std::unique_ptr<CWnd>> m_controlObjects;  // the controls no member subclassed
};

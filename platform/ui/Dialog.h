// CDialog: a dialog box made from a template (DialogTemplate.h), modal (DoModal) or modeless
// (Create), with the platform's dialog manager in front of its controls:
//   - Tab and Shift+Tab move the focus to the next and previous tab stop in template order
//     (enabled and visible controls with WS_TABSTOP, wrapping around);
//   - Enter presses the focused push button, or else the default push button (IDOK when the
//     template has none), never a disabled one; Esc sends IDCANCEL: nothing while the Cancel
//     button is disabled, and the command still when the template has no Cancel button; closing
//     the window is Cancel too;
//   - a mnemonic (the character after "&" in a control's text) with Alt, or alone while the
//     focus is on a control that takes no typed characters (anything but an edit box or a list),
//     acts on the first enabled, visible control after the focus (wrapping around) whose text
//     has it: a button is clicked (it takes the focus first), a label or group box moves the
//     focus to its buddy, or else to the next tab stop after it;
//   - F1 sends WM_COMMANDHELP to the innermost modal dialog.
// The dialog sees these keys before the focused control does, so they work while a control that
// passes no key on has the focus. Focus that the dialog moves by Tab, Shift+Tab, a mnemonic or
// when it opens selects the whole text of an edit box, so that typing replaces it (a click or
// SetFocus selects nothing). The focused control is drawn with its focus mark, and the default
// button's frame follows the focus: a focused push button is drawn as the default (Enter presses
// it), and the default button is drawn so again once the focus is on any other control.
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

class QChar;
class QEvent;
class QEventLoop;

namespace workcal {

class WindowHostBase;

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
    // Moves the focus to `control` as the dialog manager does: an edit box's text all selected.
    void GotoDlgCtrl(CWnd* control);

    // True while this dialog runs the innermost modal loop and nothing stands above it: no
    // message box, other modal window or open drop-down list; the person is working in it.
    bool IsForemost() const;

    // The dialog manager's keys, for the windowing layer: true when the key was the dialog's.
    static bool PreTranslateDialogKey(QWidget* widget, QEvent* event);
    // Whether the dialog manager takes a key before the toolkit's own shortcuts may (Alt with a
    // character: the mnemonics are the dialog's).
    static bool IsDialogShortcut(QWidget* widget, QEvent* event);
    // For the windowing layer: the focus has come to `widget`; the default frame follows it.
    static void FocusArrived(QWidget* widget);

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
    // Acts on the control whose mnemonic is `key` (upper case); false when none has it.
    bool pressMnemonic(WindowHostBase* focused, QChar key);
    void showDefaultFrame(WindowHostBase* focused);
    void focusFirstTabStop();

    int m_result = -1;
    bool m_ending = false;
    QEventLoop* m_loop = nullptr;                         // the running modal loop
    std::vector<std::unique_ptr<CWnd>> m_controlObjects;  // the controls no member subclassed
};

}  // namespace workcal

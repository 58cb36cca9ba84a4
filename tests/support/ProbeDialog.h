// A test dialog laid out like the Calendar Editor's left half and time boxes, with probes that
// log the messages they receive (MessageLog) so that tests can check what arrived in what order.
#pragma once

#include <string>

#include "dialogs/DialogTemplates.h"
#include "platform/dao/DaoException.h"
#include "platform/ui/Dialog.h"
#include "support/UiTesting.h"
#include "view/CalendarCanvas.h"
#include "view/LegendCanvas.h"

namespace workcal {

constexpr UINT kProbeTemplate = 30001;
// The numbers reach the log as text, and some handlers spell them out (kApply logs "clicked 104"),
// so renumbering changes what a test reads. kRadio1 to kRadio4 must stay consecutive, because
// DoDataExchange counts up from kRadio1.
enum ProbeId : int {
    kCanvas = 100,
    kEdit1 = 101,
    kEdit2 = 102,
    kEditDisabled = 103,
    kApply = 104,
    kThrow = 105,
    kSortedList = 110,
    kPlainList = 111,
    kRadio1 = 120,
    kRadio2 = 121,
    kRadio3 = 122,
    kRadio4 = 123,
    kCheck = 130,
    kScroll = 140,
    kLegend = 160,
    kGo = 106,  // a push button with a mnemonic ("&Go"), no tab stop
};

// A dialog without a Cancel button: the canvas, one edit box and OK.
constexpr UINT kNoCancelTemplate = 30003;

// Has to run before a CProbeDialog is opened, since the dialog hands its base class only a
// template id.
inline void RegisterProbeTemplate() {
    using K = DialogItemKind;
    // WS_GROUP on kRadio1 and kRadio3 splits the four radio buttons into two pairs, so choosing
    // Three leaves the choice between One and Two alone; the one on kCheck ends the second pair.
    // kPlainList has no CBS_SORT and keeps b before a, in contrast to kSortedList.
    RegisterDialogTemplate(DialogTemplate{
        kProbeTemplate,
        L"Probe",
        414,
        249,
        8,
        L"MS Sans Serif",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        {
            MonthGridItem(kCanvas),
            {kEdit1, K::Edit, L"", 254, 64, 62, 14, WS_BORDER | WS_TABSTOP, {}},
            {kEdit2, K::Edit, L"", 330, 64, 62, 14, WS_BORDER | WS_TABSTOP, {}},
            {kEditDisabled,
             K::Edit,
             L"",
             254,
             81,
             62,
             14,
             WS_BORDER | WS_TABSTOP | WS_DISABLED,
             {}},
            {kApply, K::PushButton, L"Apply", 254, 154, 41, 11, WS_TABSTOP, {}},
            {IDOK, K::DefPushButton, L"OK", 141, 226, 50, 16, WS_TABSTOP, {}},
            {IDCANCEL, K::PushButton, L"Cancel", 221, 226, 50, 16, WS_TABSTOP, {}},
            {kSortedList,
             K::ComboBox,
             L"",
             76,
             15,
             142,
             53,
             CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL,
             {}},
            {kPlainList,
             K::ComboBox,
             L"",
             84,
             47,
             75,
             62,
             CBS_DROPDOWNLIST | WS_VSCROLL,
             {L"b", L"a"}},
            {kRadio1, K::AutoRadioButton, L"One", 254, 100, 40, 10, WS_GROUP | WS_TABSTOP, {}},
            {kRadio2, K::AutoRadioButton, L"Two", 300, 100, 40, 10, 0, {}},
            {kRadio3, K::AutoRadioButton, L"Three", 254, 112, 40, 10, WS_GROUP, {}},
            {kRadio4, K::AutoRadioButton, L"Four", 300, 112, 40, 10, 0, {}},
            {kCheck, K::AutoCheckBox, L"Check", 254, 124, 40, 10, WS_TABSTOP | WS_GROUP, {}},
            {kThrow, K::PushButton, L"Throw", 350, 154, 41, 11, 0, {}},
            {-1, K::GroupBox, L"Select Dates", 7, 39, 222, 181, 0, {}},
            MonthScrollBarItem(kScroll),
            {kLegend, K::Static, L"", 254, 183, 19, 14, WS_BORDER | SS_SUNKEN | WS_GROUP, {}},
            {-1, K::Static, L"&1", 243, 64, 11, 13, WS_GROUP, {}},
            {kGo, K::PushButton, L"&Go", 302, 154, 41, 11, 0, {}},
            // Labelled "Second" with S; it labels the second edit box.
            {-1, K::Static, L"&Second", 330, 51, 40, 10, WS_GROUP, {}, kEdit2},
        }});
    RegisterDialogTemplate(
        DialogTemplate{kNoCancelTemplate,
                       L"No Cancel",
                       200,
                       100,
                       8,
                       L"MS Sans Serif",
                       WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                       {
                           {kEdit1, K::Edit, L"", 10, 10, 62, 14, WS_BORDER | WS_TABSTOP, {}},
                           {IDOK, K::DefPushButton, L"OK", 10, 60, 50, 16, WS_TABSTOP, {}},
                       }});
}

// Null stands for focus that comes from or goes to no known window; kEdit1 gives "101".
inline std::string Name(CWnd* wnd) {
    return wnd != nullptr ? std::to_string(wnd->GetDlgCtrlID()) : "none";
}

// An edit box that logs its focus messages; it may hand the focus on from inside WM_SETFOCUS.
class CFocusProbe : public CEdit {
public:
    // Works once: the next WM_SETFOCUS clears it, so a test sets it again for another bounce. Not
    // owned.
    CWnd* m_bounceTo = nullptr;

protected:
    // Logs before anything else, so that entries caused by the bounce follow this one. With
    // m_bounceTo of edit 101 set to edit 102, the log reads "set 101 from none", then "kill 101 to
    // 102" and "set 102 from 101".
    void OnSetFocus(CWnd* oldWnd) {
        Log("set " + Name(this) + " from " + Name(oldWnd));
        CEdit::OnSetFocus(oldWnd);
        if (CWnd* target = m_bounceTo) {
            // Cleared before SetFocus, which re-enters the focus handlers: two probes bouncing to
            // each other would otherwise never come to rest.
            m_bounceTo = nullptr;
            target->SetFocus();
        }
    }
    void OnKillFocus(CWnd* newWnd) {
        Log("kill " + Name(this) + " to " + Name(newWnd));
        CEdit::OnKillFocus(newWnd);
    }
    // Logged while the window still exists, because Name reads the control id from it.
    void OnDestroy() {
        Log("destroy " + Name(this));
        CEdit::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

// A scroll bar that logs its reflected WM_VSCROLL; when `m_follow` is set it moves the thumb to
// the dragged position, or one step for the arrows.
class CScrollProbe : public CScrollBar {
public:
    bool m_follow = false;

protected:
    // The entry holds the raw code and position, and is written whether or not the thumb follows.
    void VScroll(UINT code, UINT position) {
        Log("scroll " + std::to_string(code) + " " + std::to_string(position));
        if (!m_follow) {
            return;
        }
        // Only a thumb drag uses the position that came with the message; a step starts from the
        // current one, so SB_LINEDOWN at 5 moves to 6.
        if (code == SB_THUMBTRACK) {
            SetScrollPos(static_cast<int>(position));
        } else if (code == SB_LINEDOWN) {
            SetScrollPos(GetScrollPos() + 1);
        }
    }
    DECLARE_MESSAGE_MAP()
};

// Its handlers mostly just log, so a test drives the controls and then compares the log. The
// control members are public for that purpose, but are attached to windows only once the dialog
// has been initialised.
class CProbeDialog : public CDialog {
public:
    explicit CProbeDialog(CCalendar* calendar = nullptr, CWnd* parent = nullptr,
                          UINT templateId = kProbeTemplate)
        : CDialog(templateId, parent), m_calendar(calendar) {}

    CCalendarCanvas m_canvas;
    CLegendCanvas m_legend;
    CFocusProbe m_edit1;
    CFocusProbe m_edit2;
    CComboBox m_sorted;
    CComboBox m_plain;
    CButton m_radio[4];
    CButton m_check;
    CScrollProbe m_scroll;
    // Not owned, and must outlive the dialog's use of it. OnInitDialog copies the pointer to the
    // canvas and the legend, so a change made after that does not reach them.
    CCalendar* m_calendar;
    int m_checked = 0;               // exchanged with the check box
    bool m_destroyOnCancel = false;  // Cancel destroys the window, as a modeless dialog does

protected:
    // Runs in both directions: at initialisation it attaches the members and shows m_checked, and
    // when the dialog is accepted it reads the box back into m_checked.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kCanvas, m_canvas);
        DDX_Control(dx, kLegend, m_legend);
        DDX_Control(dx, kEdit1, m_edit1);
        DDX_Control(dx, kEdit2, m_edit2);
        DDX_Control(dx, kSortedList, m_sorted);
        DDX_Control(dx, kPlainList, m_plain);
        for (int i = 0; i < 4; ++i) {
            DDX_Control(dx, kRadio1 + i, m_radio[i]);
        }
        DDX_Control(dx, kCheck, m_check);
        DDX_Control(dx, kScroll, m_scroll);
        DDX_Check(dx, kCheck, m_checked);
    }
    BOOL OnInitDialog() override {
        // Comes first because it runs DoDataExchange; until then m_scroll has no window to take a
        // range.
        CDialog::OnInitDialog();
        m_canvas.m_calendar = m_calendar;
        m_legend.m_calendar = m_calendar;
        m_legend.m_type = DataCalendar::LegendException;
        m_scroll.SetScrollRange(0, 480);
        // TRUE leaves the initial focus to the dialog; FALSE would mean that this method had set
        // it.
        return TRUE;
    }
    void OnOK() override {
        // Logged before the base class stores the data and ends the modal loop, so "ok" precedes
        // the entries that closing causes.
        Log("ok");
        CDialog::OnOK();
    }
    void OnCancel() override {
        Log("cancel");
        // Ending a modal loop would not destroy a modeless window, so this path skips the base
        // class. The log then reads "cancel" followed by "destroy" from OnDestroy.
        if (m_destroyOnCancel) {
            DestroyWindow();
            return;
        }
        CDialog::OnCancel();
    }
    void OnApply() { Log("clicked 104"); }
    void OnGo() { Log("clicked 106"); }
    // Thrown by pointer, as MFC exceptions are: a catch clause must name a pointer type, and
    // whoever catches it takes over the object. Nothing is logged here.
    void OnThrow() { throw new CDaoException(L"SQLite", L"database is locked"); }
    void OnRadio1() { Log("clicked 120"); }
    void OnRadio2() { Log("clicked 121"); }
    void OnRadio3() { Log("clicked 122"); }
    void OnRadio4() { Log("clicked 123"); }
    void OnCheck() { Log("clicked 130"); }
    // Change of selection and closing of the list are logged separately, so a test can check their
    // order and tell a list closed without a new choice.
    void OnSortedChange() { Log("selchange 110"); }
    void OnSortedCloseup() { Log("closeup 110"); }
    // The id in the entry tells several timers apart.
    void OnTimer(UINT_PTR id) {
        Log("timer " + std::to_string(id));
        CDialog::OnTimer(id);
    }
    void OnDestroy() {
        Log("destroy");
        CDialog::OnDestroy();
    }
    LRESULT OnCommandHelp(WPARAM, LPARAM) {
        Log("help");
        // Nonzero reports the help request as handled, which keeps it from being passed on to
        // another window.
        return 1;
    }
    DECLARE_MESSAGE_MAP()
};

}  // namespace workcal

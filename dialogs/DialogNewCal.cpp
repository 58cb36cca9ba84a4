#include "dialogs/DialogNewCal.h"

#include <cwchar>

#include "dialogs/DialogCalendar.h"
#include "dialogs/Module.h"
#include "dialogs/Resource.h"
#include "platform/MessageBox.h"
#include "service/CalendarIds.h"
#include "service/CalendarNames.h"

namespace workcal {

BEGIN_MESSAGE_MAP(CDialogNewCal, CDialog)
ON_BN_CLICKED(IDC_RADIO_COPY, OnRadioCopy)
ON_BN_CLICKED(IDC_RADIO_BLANK, OnRadioBlank)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CDialogNewCal::CDialogNewCal(CCalendar* calendar, CWnd* parent)
    : CDialog(LibraryTemplate(IDD_NEW_CALENDAR), parent), m_calendar(calendar) {}

CDialogNewCal::~CDialogNewCal() = default;

void CDialogNewCal::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_EDIT_NAME, m_editName);
    DDX_Control(dx, IDC_COMBO_COPY_FROM, m_comboCopyFrom);
    DDX_Control(dx, IDC_RADIO_BLANK, m_radioBlank);
    DDX_Control(dx, IDC_RADIO_COPY, m_radioCopy);
}

BOOL CDialogNewCal::OnInitDialog() {
    // The base call runs DoDataExchange, which binds the control members; they cannot be used
    // before it.
    CDialog::OnInitDialog();
    // Stays empty without a set or a current calendar; the proposal is then just "  (2)".
    CString base;
    if (m_calendar != nullptr) {
        Hash<int, CSingleCalendar>& calendars = m_calendar->Calendars();
        const int current = m_calendar->GetCurrentCalendar();
        for (int i = 0; i < m_calendar->GetNumCalendars(); ++i) {
            // Inserted at their places, so the list keeps ascending id order although it sorts
            // added items.
            const int id = calendars.KeyAt(i);
            m_comboCopyFrom.InsertString(i, calendars.ValueAt(i).GetName());
            m_comboCopyFrom.SetItemData(i, static_cast<DWORD_PTR>(static_cast<LPARAM>(id)));
            if (id == current) {
                m_comboCopyFrom.SetCurSel(i);
                base = calendars.ValueAt(i).GetName();
            }
        }
    }
    m_editName.SetWindowText(ProposeName(base));
    m_radioCopy.SetCheck(BST_CHECKED);
    m_radioBlank.SetCheck(BST_UNCHECKED);
    AnnounceComboBox(m_comboCopyFrom);
    return TRUE;  // the focus goes to the first tab stop, OK
}

CString CDialogNewCal::ProposeName(const CString& base) {
    CString name = base;
    name.TrimRight();
    const int length = name.GetLength();
    // For "Early(9)" the tail starts at 3 and is "ly(9)", with the parentheses at 2 and 4. "(123)"
    // is the longest number that fits: "Plan (1234)" has the tail "1234)" and gets "  (2)"
    // appended.
    const int tailStart = length > 5 ? length - 5 : 0;
    const CString tail = name.Mid(tailStart);
    const int open = tail.Find(L'(');
    const int close = tail.Find(L')');
    if (open < 0 || close < 0) {
        return name + L"  (2)";
    }
    // The text between the parentheses; empty unless ")" lies after "(" + 1.
    const CString digits = close > open + 1 ? tail.Mid(open + 1, close - open - 1) : CString();
    // wcstol gives 0 for text that starts with no number, so such a name counts up to 1.
    const long n = digits.IsEmpty() ? 0 : std::wcstol(digits.GetString(), nullptr, 10);
    CString proposal;
    // Whatever followed the opening parenthesis is dropped: "A(1)b" becomes "A(2)".
    proposal.Format(L"%s(%ld)", name.Left(tailStart + open).GetString(), n + 1);
    return proposal;
}

bool CDialogNewCal::IsNameValid(const CString& name) {
    if (name.IsEmpty()) {
        AfxMessageBox(L"You must enter a name.", MB_OK);
        return false;
    }
    // Too long for the tables, or holding what a person cannot see: said now, not at the save.
    const CString problem = CalendarNameProblem(name);
    if (!problem.IsEmpty()) {
        AfxMessageBox(problem, MB_OK);
        return false;
    }
    if (m_calendar != nullptr) {
        Hash<int, CSingleCalendar>& calendars = m_calendar->Calendars();
        for (int i = 0; i < m_calendar->GetNumCalendars(); ++i) {
            if (name == calendars.ValueAt(i).GetName()) {
                AfxMessageBox(L"The name you entered is not unique.", MB_OK);
                return false;
            }
        }
    }
    return true;
}

CString CDialogNewCal::CreateGuidText() {
    return ::workcal::CreateGuidText();
}

int CDialogNewCal::NewCalendarId() {
    return m_calendar != nullptr ? ::workcal::NewCalendarId(*m_calendar) : -1;
}

void CDialogNewCal::OnOK() {
    CString name;
    m_editName.GetWindowText(name);  // as typed: trailing blanks stay
    // Returning before the base OnOK keeps the dialog open with the typed name.
    if (!IsNameValid(name)) {
        return;
    }
    if (m_calendar != nullptr) {
        const int id = NewCalendarId();
        if (id == -1) {
            return;  // the draw gave up and said so; the user may try again or cancel
        }
        // The calendar must be in the set before it can be marked or serve as the target of the
        // copy.
        m_calendar->AddNewCalendar(id, name, false);
        m_calendar->Calendar(id).SetModified(true);  // so that the next save writes it
        if (m_radioCopy.GetCheck() == BST_CHECKED) {
            // With no selection the list gives -1, which names no calendar: nothing is copied.
            const int source =
                static_cast<int>(m_comboCopyFrom.GetItemData(m_comboCopyFrom.GetCurSel()));
            m_calendar->CopyCalendar(id, source);
        }
    }
    CDialog::OnOK();
}

void CDialogNewCal::OnRadioCopy() {
    // Only the enabled state changes, so a selection survives a switch to blank and back. OnOK
    // goes by the radio button, not by this state.
    m_comboCopyFrom.EnableWindow(TRUE);
}

void CDialogNewCal::OnRadioBlank() {
    m_comboCopyFrom.EnableWindow(FALSE);
}

LRESULT CDialogNewCal::OnCommandHelp(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    ShowUserManual(kNewCalendarHelpTopic);
    // A nonzero result tells the framework that the help request was handled.
    return 1;
}

}  // namespace workcal

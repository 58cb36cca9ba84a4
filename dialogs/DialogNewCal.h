// CDialogNewCal: the modal "New Calendar" dialog of the editor's New button. The user types a
// name and chooses a blank calendar or a copy of an existing one. The dialog proposes a name
// derived from the current calendar's, refuses an empty name and one already in use (exact,
// case-sensitive), draws a fresh id (the service's NewCalendarId), adds the calendar (which
// becomes current), marks it modified so that the next save writes it, and copies the chosen
// calendar into it when asked. F1 opens the user manual at topic 560.
// The calendar set is not owned and may be null: OK then closes and creates nothing.
#pragma once

#include "platform/ui/Dialog.h"
#include "service/Calendar.h"

namespace workcal {

class CDialogNewCal : public CDialog {
public:
    CDialogNewCal(CCalendar* calendar, CWnd* parent);
    ~CDialogNewCal() override;

    // False, after showing why ("You must enter a name.", CalendarNameProblem's sentence or "The
    // name you entered is not unique."), for an empty name, one too long for the tables or
    // holding a character a person cannot see truly, or one a calendar of the set has.
    bool IsNameValid(const CString& name);
    // A fresh id for the new calendar (the service's draw); -1 when the draw gave up.
    int NewCalendarId();
    // A new GUID as text (see CreateGuidText in the service).
    CString CreateGuidText();

    // The name proposed for a calendar based on `base`: its trailing blanks removed, then a
    // number in parentheses within its last five characters counted up ("Early(9)" ->
    // "Early(10)", "Plan (x)" -> "Plan (1)"), or else "  (2)" appended ("Standard" ->
    // "Standard  (2)").
    static CString ProposeName(const CString& base);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnRadioCopy();
    void OnRadioBlank();
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

    CEdit m_editName;
    CComboBox m_comboCopyFrom;  // item data: calendar ids
    CButton m_radioBlank;
    CButton m_radioCopy;
    CCalendar* m_calendar;  // not owned; may be null

    friend class CDialogNewCalTestAccess;  // tests reach the controls through it
};

}  // namespace workcal

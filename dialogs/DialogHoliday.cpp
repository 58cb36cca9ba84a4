/*
 * Keeps a pair of conditions, one on the day of the month and one on the weekday, in which one
 * says "is" and the other "is not". The radio handlers only record the choice in four flags
 * through setRows. The timer then writes the flags back to the buttons and enables the rows they
 * call for, so a click shows its full effect on the next tick. The flags, not the buttons, are
 * what counts for the choice.
 */
#include "dialogs/DialogHoliday.h"

#include "dialogs/DialogCalendar.h"
#include "dialogs/Module.h"
#include "dialogs/Resource.h"

namespace workcal {

BEGIN_MESSAGE_MAP(CDialogHoliday, CDialog)
ON_BN_CLICKED(IDC_RADIO_DAY_IS, OnRadioDayIs)
ON_BN_CLICKED(IDC_RADIO_WEEKDAY_IS, OnRadioWeekdayIs)
ON_BN_CLICKED(IDC_RADIO_DAY_IS_NOT, OnRadioDayIsNot)
ON_BN_CLICKED(IDC_RADIO_WEEKDAY_IS_NOT, OnRadioWeekdayIsNot)
ON_BN_CLICKED(IDC_CHECK_AND, OnCheckAnd)
ON_BN_CLICKED(IDC_CHECK_WEEKDAY_TO_LAST, OnCheckWeekdayToLast)
ON_BN_CLICKED(IDC_CHECK_DAY_TO_LAST, OnCheckDayToLast)
ON_BN_CLICKED(IDC_RADIO_EVERY_MONTH, OnRadioEveryMonth)
ON_BN_CLICKED(IDC_RADIO_CHOSEN_MONTH, OnRadioChosenMonth)
ON_BN_CLICKED(IDC_RADIO_EVERY_WEEKDAY, OnRadioEveryWeekday)
ON_BN_CLICKED(IDC_RADIO_THE_WEEKDAY, OnRadioTheWeekday)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDialogHoliday::CDialogHoliday(CWnd* parent)
    : CDialog(LibraryTemplate(IDD_HOLIDAY), parent),
      m_and(0),
      m_weekdayToLast(0),
      m_dayToLast(0),
      m_dayIs(true),
      m_dayIsNot(false),
      m_weekdayIs(false),
      m_weekdayIsNot(false) {}

CDialogHoliday::~CDialogHoliday() = default;

void CDialogHoliday::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    // The controls are attached first, then the check boxes exchange their values with the integer
    // members. The first exchange runs from member to control, so the zeros set in the constructor
    // open the dialog with the three boxes unchecked.
    DDX_Control(dx, IDC_STATIC_THE, m_staticThe);
    DDX_Control(dx, IDC_STATIC_DAY_OF_THE_MONTH, m_staticDayOfMonth);
    DDX_Control(dx, IDC_STATIC_OF_THE_MONTH, m_staticOfTheMonth);
    DDX_Control(dx, IDC_CHECK_AND, m_checkAnd);
    DDX_Control(dx, IDC_COMBO_WEEKDAY_NUMBER, m_comboWeekdayNumber);
    DDX_Control(dx, IDC_COMBO_WEEKDAY, m_comboWeekday);
    DDX_Control(dx, IDC_COMBO_MONTH_OF_YEAR, m_comboMonth);
    DDX_Control(dx, IDC_COMBO_DAY_OF_MONTH, m_comboDayOfMonth);
    DDX_Control(dx, IDC_CHECK_DAY_TO_LAST, m_checkDayToLast);
    DDX_Control(dx, IDC_CHECK_WEEKDAY_TO_LAST, m_checkWeekdayToLast);
    DDX_Control(dx, IDC_RADIO_EVERY_MONTH, m_radioEveryMonth);
    DDX_Control(dx, IDC_RADIO_CHOSEN_MONTH, m_radioChosenMonth);
    DDX_Control(dx, IDC_RADIO_DAY_IS, m_radioDayIs);
    DDX_Control(dx, IDC_RADIO_DAY_IS_NOT, m_radioDayIsNot);
    DDX_Control(dx, IDC_RADIO_WEEKDAY_IS, m_radioWeekdayIs);
    DDX_Control(dx, IDC_RADIO_WEEKDAY_IS_NOT, m_radioWeekdayIsNot);
    DDX_Control(dx, IDC_RADIO_THE_WEEKDAY, m_radioTheWeekday);
    DDX_Control(dx, IDC_RADIO_EVERY_WEEKDAY, m_radioEveryWeekday);
    DDX_Check(dx, IDC_CHECK_AND, m_and);
    DDX_Check(dx, IDC_CHECK_WEEKDAY_TO_LAST, m_weekdayToLast);
    DDX_Check(dx, IDC_CHECK_DAY_TO_LAST, m_dayToLast);
}

BOOL CDialogHoliday::OnInitDialog() {
    // The base call attaches the controls. It has to precede the announcements, because
    // AnnounceComboBox does nothing for a list that has no window yet.
    CDialog::OnInitDialog();
    SetTimer(kTimerId, kTimerPeriod, nullptr);
    AnnounceComboBox(m_comboWeekdayNumber);
    AnnounceComboBox(m_comboWeekday);
    AnnounceComboBox(m_comboMonth);
    AnnounceComboBox(m_comboDayOfMonth);
    return TRUE;
}

// One row says "is", the other "is not".
void CDialogHoliday::setRows(bool dayIs) {
    // The four flags change together, so exactly two are true at a time. setRows(true) sets "day
    // is" and "weekday is not" and clears "day is not" and "weekday is"; setRows(false) gives the
    // reverse.
    m_dayIs = dayIs;
    m_dayIsNot = !dayIs;
    m_weekdayIs = !dayIs;
    m_weekdayIsNot = dayIs;
}

void CDialogHoliday::OnRadioDayIs() {
    setRows(true);
}
// Choosing "is not" for the weekday implies "is" for the day, so this leads to the same state as
// OnRadioDayIs. The two handlers below mirror that with false.
void CDialogHoliday::OnRadioWeekdayIsNot() {
    setRows(true);
}
void CDialogHoliday::OnRadioWeekdayIs() {
    setRows(false);
}
void CDialogHoliday::OnRadioDayIsNot() {
    setRows(false);
}
void CDialogHoliday::OnCheckAnd() {}
void CDialogHoliday::OnCheckWeekdayToLast() {}
void CDialogHoliday::OnCheckDayToLast() {}
void CDialogHoliday::OnRadioEveryMonth() {}
void CDialogHoliday::OnRadioChosenMonth() {}
void CDialogHoliday::OnRadioEveryWeekday() {}
void CDialogHoliday::OnRadioTheWeekday() {}

// Covers the details of the day condition only. Its "is" and "is not" buttons are left to OnTimer,
// which enables them by a different rule.
void CDialogHoliday::enableRowA(bool enable) {
    const BOOL on = enable ? TRUE : FALSE;
    m_staticThe.EnableWindow(on);
    m_comboDayOfMonth.EnableWindow(on);
    m_checkDayToLast.EnableWindow(on);
    m_staticDayOfMonth.EnableWindow(on);
}

// The counterpart for the weekday condition, again without its "is" and "is not" buttons.
void CDialogHoliday::enableRowB(bool enable) {
    const BOOL on = enable ? TRUE : FALSE;
    m_radioTheWeekday.EnableWindow(on);
    m_radioEveryWeekday.EnableWindow(on);
    m_comboWeekdayNumber.EnableWindow(on);
    m_comboWeekday.EnableWindow(on);
    m_checkWeekdayToLast.EnableWindow(on);
    m_staticOfTheMonth.EnableWindow(on);
}

void CDialogHoliday::OnTimer(UINT_PTR id) {
    if (id == kTimerId) {
        // Undoes the clearing of the other radio buttons of the group.
        m_radioDayIs.SetCheck(m_dayIs ? BST_CHECKED : BST_UNCHECKED);
        m_radioDayIsNot.SetCheck(m_dayIsNot ? BST_CHECKED : BST_UNCHECKED);
        m_radioWeekdayIs.SetCheck(m_weekdayIs ? BST_CHECKED : BST_UNCHECKED);
        m_radioWeekdayIsNot.SetCheck(m_weekdayIsNot ? BST_CHECKED : BST_UNCHECKED);
        // Read from the control itself, as m_and holds only the value of the last data exchange
        // and does not follow a click.
        const bool both = m_checkAnd.GetCheck() == BST_CHECKED;
        if (both) {
            enableRowA(true);
            enableRowB(true);
        } else {
            // Follows the flag written to the button just above. With the check box clear and "day
            // is" chosen, row A is enabled and row B disabled; a click on "weekday is" swaps them
            // on the next tick.
            const bool rowA = m_radioDayIs.GetCheck() == BST_CHECKED;
            enableRowA(rowA);
            enableRowB(!rowA);
        }
        // Both "is" buttons stay enabled even when their row is not, since they are the way to
        // switch to the other row. The "is not" buttons can be used only while both conditions
        // apply.
        m_radioDayIs.EnableWindow(TRUE);
        m_radioWeekdayIs.EnableWindow(TRUE);
        m_radioDayIsNot.EnableWindow(both ? TRUE : FALSE);
        m_radioWeekdayIsNot.EnableWindow(both ? TRUE : FALSE);
    }
    CDialog::OnTimer(id);
}

void CDialogHoliday::OnDestroy() {
    // The timer is stopped before the base class handles the destruction, while the window handle
    // is still valid.
    KillTimer(kTimerId);
    CDialog::OnDestroy();
}

}  // namespace workcal

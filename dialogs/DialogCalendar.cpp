/*
 * Runs the calendar editor as a thin layer over one CCalendar: handlers write a choice or an edit
 * into it, and the controls are then refreshed from it. The constructor loads the set, DoModal
 * checks it before a window exists, and OnInitDialog hands the calendar to the child controls and
 * fills the lists. Some changes are not pushed to the controls but found by polling: OnTimer
 * compares the calendar's state with what the controls last got. List positions map to months and
 * years by plain offsets, while calendar entries carry their id as item data.
 */
#include "dialogs/DialogCalendar.h"

#include <vector>

#include "dialogs/DialogHoliday.h"
#include "dialogs/DialogNewCal.h"
#include "dialogs/Module.h"
#include "dialogs/Resource.h"
#include "platform/MessageBox.h"
#include "service/CalendarIds.h"

namespace workcal {

namespace {

// Entry i of both tables belongs to the same shift row; DoDataExchange relies on that when it
// pairs the boxes.
constexpr int kFromBoxIds[CCalendar::kWorkShiftBoxes] = {IDC_FROM1, IDC_FROM2, IDC_FROM3, IDC_FROM4,
                                                         IDC_FROM5};
constexpr int kToBoxIds[CCalendar::kWorkShiftBoxes] = {IDC_TO1, IDC_TO2, IDC_TO3, IDC_TO4, IDC_TO5};
constexpr const wchar_t* kMonthNames[12] = {L"January",   L"February", L"March",    L"April",
                                            L"May",       L"June",     L"July",     L"August",
                                            L"September", L"October",  L"November", L"December"};

constexpr wchar_t kRefusalText[] =
    L"Calendar is NULL or is not valid.\nYou must call AddNewCalendar at least once.\nSorry, but "
    L"that's the way it is.   Goodbye.";

}  // namespace

void AnnounceComboBox(CComboBox& combo) {
    CWnd* main = AfxGetMainWnd();
    if (combo.GetSafeHwnd() != nullptr && ::workcal::IsWindow(combo.GetSafeHwnd()) &&
        main != nullptr) {
        // Passes the address of the control object, not its window handle, so it is of use only
        // within this process. SendMessage returns after the receiver has handled the message, so
        // the list outlives the call.
        main->SendMessage(WM_ANNOUNCE_COMBO, reinterpret_cast<WPARAM>(&combo), 0);
    }
}

BEGIN_MESSAGE_MAP(CDialogCalendar, CDialog)
ON_CBN_CLOSEUP(IDC_COMBO_MONTH, OnCloseupComboMonth)
ON_CBN_CLOSEUP(IDC_COMBO_YEAR, OnCloseupComboYear)
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_CBN_CLOSEUP(IDC_COMBO_CALENDAR, OnCloseupComboCalendar)
ON_BN_CLICKED(IDC_BUTTON_APPLY, OnButtonApply)
ON_BN_CLICKED(IDC_BUTTON_CLEAR, OnButtonClear)
ON_BN_CLICKED(IDC_BUTTON_DEFAULT, OnButtonDefault)
ON_WM_DESTROY()
ON_WM_TIMER()
ON_BN_CLICKED(IDC_BUTTON_NEW, OnButtonNew)
ON_BN_CLICKED(IDC_BUTTON_DELETE, OnButtonDelete)
ON_COMMAND(IDC_COMMAND_HOLIDAY, OnButtonHoliday)
ON_CBN_SELCHANGE(IDC_COMBO_CALENDAR, OnSelchangeComboCalendar)
ON_CBN_SELCHANGE(IDC_COMBO_MONTH, OnSelchangeComboMonth)
ON_CBN_SELCHANGE(IDC_COMBO_YEAR, OnSelchangeComboYear)
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
END_MESSAGE_MAP()

CDialogCalendar::CDialogCalendar(CCalendar* calendar, CWnd* parent)
    : CDialog(LibraryTemplate(IDD_CALENDAR_EDITOR), parent),
      m_calendar(calendar),
      m_controlsEnabled(true),
      m_timeBoxesEnabled(false),
      m_fromBoxes(),
      m_toBoxes() {
    // Loaded here, not when the window opens, so that DoModal can already judge whether the set is
    // valid.
    if (m_calendar != nullptr) {
        m_calendar->LoadCalendars();
    }
}

CDialogCalendar::~CDialogCalendar() = default;

int CDialogCalendar::DoModal() {
    // A null calendar is refused like an invalid one, which also protects the UpdateCells call
    // below. The cells are filled before the window exists, so the first painting finds them
    // ready.
    if (m_calendar == nullptr || !m_calendar->IsValid()) {
        AfxMessageBox(kRefusalText, MB_OK);
        return kRefusedResult;
    }
    m_calendar->UpdateCells();
    return CDialog::DoModal();
}

void CDialogCalendar::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_LEGEND_WORKING, m_legendWorking);
    DDX_Control(dx, IDC_LEGEND_NONWORKING, m_legendNonWorking);
    DDX_Control(dx, IDC_LEGEND_EXCEPTION, m_legendException);
    // The From boxes take the first half of m_timeEdits and the To boxes the second. With five
    // rows, the third row (i = 2) uses entries 2 and 7. OnInitDialog sets its pointers by the same
    // rule, so both places must change together.
    for (int i = 0; i < CCalendar::kWorkShiftBoxes; ++i) {
        DDX_Control(dx, kFromBoxIds[i], m_timeEdits[i]);
        DDX_Control(dx, kToBoxIds[i], m_timeEdits[CCalendar::kWorkShiftBoxes + i]);
    }
    DDX_Control(dx, IDC_SCROLL_MONTH, m_scroll);
    DDX_Control(dx, IDC_COMBO_YEAR, m_comboYear);
    DDX_Control(dx, IDC_COMBO_CALENDAR, m_comboCalendar);
    DDX_Control(dx, IDC_COMBO_MONTH, m_comboMonth);
    DDX_Control(dx, IDC_CANVAS, m_canvas);
    DDX_Control(dx, IDC_BUTTON_NEW, m_buttonNew);
    DDX_Control(dx, IDC_BUTTON_DELETE, m_buttonDelete);
}

BOOL CDialogCalendar::OnInitDialog() {
    // Has to come first: the base class runs DoDataExchange, which attaches the member controls to
    // their windows. Before that, the calls below would have no window to act on.
    CDialog::OnInitDialog();
    // Timer messages are taken from the message queue, so no tick reaches updateTimeBoxes before
    // the loop below has set the box pointers it uses.
    SetTimer(kTimerId, kTimerPeriod, nullptr);
    for (int i = 0; i < CCalendar::kWorkShiftBoxes; ++i) {
        m_fromBoxes[i] = &m_timeEdits[i];
        m_toBoxes[i] = &m_timeEdits[CCalendar::kWorkShiftBoxes + i];
        m_fromBoxes[i]->Init(static_cast<short>(i), 0, m_calendar);
        m_toBoxes[i]->Init(static_cast<short>(i), 1, m_calendar);
    }
    // The boxes and their flag are set together. OnTimer enables the boxes only when the flag says
    // they are off, so a flag left true here would keep them disabled.
    showTimeBoxes(false);
    m_timeBoxesEnabled = false;
    m_canvas.m_calendar = m_calendar;
    m_scroll.SetCalendar(m_calendar, this);
    m_legendWorking.m_type = DataCalendar::LegendWorking;
    m_legendNonWorking.m_type = DataCalendar::LegendNonWorking;
    m_legendException.m_type = DataCalendar::LegendException;
    m_legendWorking.m_calendar = m_calendar;
    m_legendNonWorking.m_calendar = m_calendar;
    m_legendException.m_calendar = m_calendar;
    initComboMonth();
    initComboYear();
    initComboCalendar();
    AnnounceComboBox(m_comboYear);
    AnnounceComboBox(m_comboCalendar);
    return TRUE;  // the focus goes to the first tab stop, the grid
}

// --- Lists ---

void CDialogCalendar::initComboMonth() {
    // Position m stands for month m + 1; updateComboMonth and OnSelchangeComboMonth convert by
    // that offset. InsertString keeps the given position even in a sorted list, whereas AddString
    // could put April first.
    m_comboMonth.ResetContent();
    for (int m = 0; m < 12; ++m) {
        m_comboMonth.InsertString(m, kMonthNames[m]);
    }
    updateComboMonth();
}

int CDialogCalendar::firstYear() const {
    return m_calendar != nullptr ? m_calendar->GetFirstNavigationYear()
                                 : CCalendar::kDefaultFirstNavigationYear;
}

void CDialogCalendar::initComboYear() {
    // Position y stands for the year firstYear() + y, which updateComboYear and
    // OnSelchangeComboYear rely on. If the navigation years begin in 2000, position 5 is 2005.
    m_comboYear.ResetContent();
    const int years = m_calendar != nullptr ? m_calendar->GetNavigationYearCount()
                                            : CCalendar::kDefaultNavigationYears;
    for (int y = 0; y < years; ++y) {
        CString year;
        year.Format(L"%d", firstYear() + y);
        m_comboYear.InsertString(y, year);
    }
    updateComboYear();
}

void CDialogCalendar::initComboCalendar() {
    if (m_calendar == nullptr) {
        return;
    }
    m_comboCalendar.ResetContent();
    // Every calendar but -1, in id order, each added after the names that sort with it. They are
    // added in the list's own order (equal names keep their id order), which gives the same list
    // while each goes in last: thousands of calendars need not move the entries already listed.
    std::vector<int> ids;
    std::vector<CString> names;
    Hash<int, CSingleCalendar>& calendars = m_calendar->Calendars();
    for (int i = 0; i < m_calendar->GetNumCalendars(); ++i) {
        // The id -1 must stay out of the list, because GetItemData also returns -1 when nothing is
        // selected and the two could not be told apart.
        if (calendars.KeyAt(i) != -1) {
            ids.push_back(calendars.KeyAt(i));
            names.push_back(calendars.ValueAt(i).GetName());
        }
    }
    // The order consists of indexes into names, and ids was filled in step with it, so k picks the
    // name and its id together. The id is then stored at the position AddString reports.
    for (const size_t k : SortedListOrder(names)) {
        const int item = m_comboCalendar.AddString(names[k]);
        m_comboCalendar.SetItemData(item, static_cast<DWORD_PTR>(static_cast<LPARAM>(ids[k])));
    }
    updateComboCalendar();
}

void CDialogCalendar::updateComboCalendar() {
    if (m_calendar == nullptr) {
        return;
    }
    const int current = m_calendar->GetCurrentCalendar();
    // The list is ordered by name, so the current id has to be searched for. If it is not listed,
    // the selection stays as it was, which after the ResetContent in initComboCalendar means none.
    for (int i = 0; i < m_comboCalendar.GetCount(); ++i) {
        if (static_cast<int>(m_comboCalendar.GetItemData(i)) == current) {
            m_comboCalendar.SetCurSel(i);
            return;
        }
    }
}

void CDialogCalendar::updateComboMonth() {
    if (m_calendar == nullptr) {
        return;
    }
    const COleDateTime date = m_calendar->GetCurrentDate();
    // Months count from 1 and list positions from 0, so May (5) selects position 4.
    const int month = date.GetStatus() == COleDateTime::valid ? date.GetMonth() : -1;
    m_comboMonth.SetCurSel(month - 1);  // an invalid date leaves no selection
}

void CDialogCalendar::updateComboYear() {
    if (m_calendar == nullptr) {
        return;
    }
    const COleDateTime date = m_calendar->GetCurrentDate();
    // A year outside the navigation range has no entry, so the selection is cleared rather than
    // left on a wrong year.
    const bool listed =
        date.GetStatus() == COleDateTime::valid && m_calendar->IsNavigationYear(date.GetYear());
    m_comboYear.SetCurSel(listed ? date.GetYear() - firstYear() : -1);
}

void CDialogCalendar::OnSelchangeComboCalendar() {
    if (m_calendar == nullptr) {
        return;
    }
    // Without a selection the list gives -1, and then no calendar is current.
    const int id = static_cast<int>(m_comboCalendar.GetItemData(m_comboCalendar.GetCurSel()));
    m_calendar->SetCurrentCalendar(id);
    m_canvas.Invalidate(TRUE);
}

void CDialogCalendar::OnSelchangeComboMonth() {
    if (m_calendar == nullptr) {
        return;
    }
    // Keeps the year and goes to the first of the chosen month, a day that exists in every month;
    // keeping the 31st of January would give no valid date in February. Without a selection
    // GetCurSel gives -1, so the month is 0 and the date invalid.
    const int month = m_comboMonth.GetCurSel();
    const COleDateTime current = m_calendar->GetCurrentDate();
    const int year = current.GetStatus() == COleDateTime::valid ? current.GetYear() : -1;
    m_calendar->SetDate(COleDateTime(year, month + 1, 1, 0, 0, 0));  // invalid dates are ignored
    m_canvas.Invalidate(TRUE);
    m_scroll.UpdatePosition();
}

void CDialogCalendar::OnSelchangeComboYear() {
    if (m_calendar == nullptr) {
        return;
    }
    const int year = firstYear() + m_comboYear.GetCurSel();
    const COleDateTime current = m_calendar->GetCurrentDate();
    // Keeps the month but not the day: 29 February 2024 has no counterpart in 2025, while the
    // first of the month is there in every year.
    const int month = current.GetStatus() == COleDateTime::valid ? current.GetMonth() : -1;
    m_calendar->SetDate(COleDateTime(year, month, 1, 0, 0, 0));
    m_canvas.Invalidate(TRUE);
    m_scroll.UpdatePosition();
}

void CDialogCalendar::OnCloseupComboMonth() {}
void CDialogCalendar::OnCloseupComboYear() {}
void CDialogCalendar::OnCloseupComboCalendar() {}

void CDialogCalendar::UpdateAll() {
    // Selecting an entry from code sends no CBN_SELCHANGE, so refreshing the lists here does not
    // run the handlers that would set the date again.
    updateComboYear();
    updateComboMonth();
    m_canvas.Invalidate(TRUE);
    m_scroll.UpdatePosition();
}

void CDialogCalendar::ShowCalendarsAgain() {
    if (m_calendar == nullptr || m_hWnd == nullptr) {
        return;
    }
    // The list is refilled first and the cells before the repaint, so the grid is drawn from the
    // changed set. The unforced update leaves the time boxes alone while one of them has the
    // focus.
    initComboCalendar();
    m_calendar->UpdateCells();
    m_canvas.Invalidate(TRUE);
    updateTimeBoxes(false);
}

bool CDialogCalendar::IsTypingATime() {
    if (m_hWnd == nullptr) {
        return false;
    }
    for (CTimeEdit& box : m_timeEdits) {
        if (box.HoldsUnparsedText()) {
            return true;
        }
    }
    return false;
}

// --- Buttons ---

void CDialogCalendar::OnButtonApply() {
    // Does not repaint by itself: the next timer tick asks IsCalendarUpdateNeeded and invalidates
    // the grid.
    if (m_calendar != nullptr) {
        m_calendar->UpdateDaysAndCells();
    }
}

void CDialogCalendar::OnButtonDefault() {
    if (m_calendar != nullptr) {
        m_calendar->RemoveSelectedExceptions();
    }
}

void CDialogCalendar::OnButtonClear() {
    if (m_calendar != nullptr) {
        m_calendar->ClearWorkShiftBoxes();
    }
    updateTimeBoxes(true);  // even while a box has the focus
}

void CDialogCalendar::OnButtonNew() {
    CDialogNewCal dialog(m_calendar, nullptr);
    dialog.DoModal();
    // Refilling selects the current calendar without a notification, so the selection handler is
    // called by hand to repaint the grid. This runs whatever the dialog's result, as after a
    // cancel it only selects the same calendar again.
    initComboCalendar();
    OnSelchangeComboCalendar();
}

void CDialogCalendar::OnButtonDelete() {
    if (m_calendar == nullptr) {
        return;
    }
    const int id = m_calendar->GetCurrentCalendar();
    // Refusals are settled before the question, so the user is not asked to confirm a deletion
    // that would then be turned down. The question takes the calendar's name while the calendar
    // still exists.
    const CalendarDeleteRefusal refusal = DeleteRefusal(*m_calendar, id);
    if (refusal == CalendarDeleteRefusal::NoSuchCalendar) {
        return;  // no calendar is current: Delete is disabled then
    }
    if (refusal != CalendarDeleteRefusal::None) {
        AfxMessageBox(DeleteRefusalText(refusal), MB_OK);
        return;
    }
    if (AfxMessageBox(DeleteQuestionText(m_calendar->Calendar(id).GetName()), MB_YESNO) != IDYES) {
        return;
    }
    // Another calendar becomes current; the save keeps the deleted calendar's stored rows.
    m_calendar->DeleteCalendar(id);
    initComboCalendar();
    // As after New, the selection set from code sends no notification, so the handler is called to
    // bring calendar and grid in line with the list.
    OnSelchangeComboCalendar();
}

void CDialogCalendar::OnButtonHoliday() {
    CDialogHoliday dialog(nullptr);
    dialog.DoModal();
}

void CDialogCalendar::OnOK() {
    // OK pressed by Enter leaves the focus in the box being typed into: its time counts as if
    // the box had lost the focus, as it does when OK is clicked or pressed with Space.
    for (CTimeEdit& box : m_timeEdits) {
        // The comparison of addresses works because DDX_Control attached these very objects to
        // their windows, so GetFocus returns the member itself and not a temporary wrapper.
        if (CWnd::GetFocus() == &box) {
            box.StoreTypedTime();
        }
    }
    // The order matters: the typed time has to be stored before it is applied, and applied before
    // the set is saved. The base call comes last because it ends the dialog.
    OnButtonApply();
    if (m_calendar != nullptr) {
        m_calendar->SaveCalendars();
    }
    CDialog::OnOK();
}

LRESULT CDialogCalendar::OnCommandHelp(WPARAM /*wParam*/, LPARAM /*lParam*/) {
    // The nonzero result tells the framework that the help request has been handled.
    ShowUserManual(kCalendarEditorHelpTopic);
    return 1;
}

// --- Default processing only ---

void CDialogCalendar::OnLButtonDown(UINT flags, CPoint point) {
    CDialog::OnLButtonDown(flags, point);
}

void CDialogCalendar::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    CDialog::OnKeyDown(key, repeat, flags);
}

void CDialogCalendar::OnKeyUp(UINT key, UINT repeat, UINT flags) {
    CDialog::OnKeyUp(key, repeat, flags);
}

// --- The timer ---

void CDialogCalendar::OnTimer(UINT_PTR id) {
    if (id == kTimerId) {
        // Runs about twenty times a second. The box texts are refreshed on every tick, but
        // EnableWindow is called only when the calendar's state differs from the remembered flag,
        // which spares the controls needless messages.
        updateTimeBoxes(false);
        if (m_calendar != nullptr && m_calendar->IsCalendarUpdateNeeded()) {
            m_canvas.Invalidate(TRUE);
            // Marked right after the invalidation, so that one change leads to one repaint and not
            // to one on each tick.
            m_calendar->MarkCalendarUpdated(true);
        }
        if (m_calendar != nullptr && m_calendar->GetCurrentCalendar() != -1) {
            if (!m_controlsEnabled) {
                showAllControls(true);
                m_controlsEnabled = true;
            }
        } else if (m_controlsEnabled) {
            showAllControls(false);
            m_controlsEnabled = false;
        }
        if (m_calendar != nullptr && m_calendar->IsCurrentCellSelected()) {
            if (!m_timeBoxesEnabled) {
                showTimeBoxes(true);
                m_timeBoxesEnabled = true;
            }
        } else if (m_timeBoxesEnabled) {
            showTimeBoxes(false);
            m_timeBoxesEnabled = false;
        }
    }
    CDialog::OnTimer(id);
}

void CDialogCalendar::updateTimeBoxes(bool force) {
    if (m_calendar == nullptr) {
        return;
    }
    if (!force) {
        // A focused box holds back the update of all boxes, not just its own, so a row is not
        // refreshed in part while its other half is being typed. Clear passes force to get past
        // this.
        for (int i = 0; i < CCalendar::kWorkShiftBoxes; ++i) {
            if (m_calendar->IsToBoxInFocus(i) || m_calendar->IsFromBoxInFocus(i)) {
                return;  // never overwrite what is being typed
            }
        }
    }
    for (int i = 0; i < CCalendar::kWorkShiftBoxes; ++i) {
        m_fromBoxes[i]->UpdateText();
        m_toBoxes[i]->UpdateText();
    }
}

void CDialogCalendar::showTimeBoxes(bool enable) {
    for (int i = 0; i < CCalendar::kWorkShiftBoxes; ++i) {
        m_fromBoxes[i]->EnableWindow(enable ? TRUE : FALSE);
        m_toBoxes[i]->EnableWindow(enable ? TRUE : FALSE);
    }
}

void CDialogCalendar::showAllControls(bool enable) {
    const BOOL on = enable ? TRUE : FALSE;
    // The New button is left out on purpose of use: it stays enabled with no current calendar,
    // when creating one is still possible.
    showTimeBoxes(enable);
    m_scroll.EnableWindow(on);
    m_comboYear.EnableWindow(on);
    m_comboCalendar.EnableWindow(on);
    m_comboMonth.EnableWindow(on);
    m_canvas.EnableWindow(on);
    m_buttonDelete.EnableWindow(on);
}

void CDialogCalendar::OnDestroy() {
    // Stopped while the window still exists, since the timer belongs to its handle.
    KillTimer(kTimerId);
    CDialog::OnDestroy();
}

}  // namespace workcal

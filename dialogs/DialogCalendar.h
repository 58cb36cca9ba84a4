// CDialogCalendar: the modal "Calendar Editor" through which the host's users edit the calendar
// set. The dialog owns no calendar data: every choice and edit goes straight into the CCalendar
// it is given (not owned; may be null, and then every handler does nothing), and its controls
// show that calendar's state.
//
//   - Construction loads the set through its loadCalendars hook (a CFacilityCalendar reads its
//     database; the load makes the last row's calendar current).
//   - DoModal refuses, with a message box and the result 3, while the set has no current
//     calendar; otherwise it fills the grid and runs the modal loop (1 for OK, 2 for Cancel).
//   - A 50 ms timer keeps the time-box texts (never while one of the boxes has the focus), the
//     grid's painting (after Apply and Default) and the enabled state of the controls in step
//     with the calendar: the time boxes are enabled while the grid item under the keyboard
//     cursor is selected, and the lists, grid, scroll bar, Delete and the boxes while a calendar
//     is current.
//   - OK applies the time boxes, saves the whole set through saveCalendars and closes, even when
//     the boxes were invalid (they are then not applied). The time in the box that has the focus
//     counts, however OK is pressed (Enter leaves the focus in the box).
//   - The year list and the month scroll bar offer the calendar's navigation years. Cancel closes
//   and writes nothing; what
//     was applied stays in the in-memory set.
//   - Delete refuses the last calendar and one in use, and asks before it deletes.
//   - F1 opens the user manual at topic 559.
// When it opens, the dialog announces its year and calendar lists to the thread's main window
// with message 0x0481 (wParam: the list's control object).
#pragma once

#include "dialogs/CalScroll.h"
#include "dialogs/TimeEdit.h"
#include "platform/ui/Dialog.h"
#include "service/Calendar.h"
#include "view/CalendarCanvas.h"
#include "view/LegendCanvas.h"

namespace workcal {

// The message that announces a list to the host's main window (WM_USER + 0x81).
constexpr UINT WM_ANNOUNCE_COMBO = WM_USER + 0x81;
// Announces `combo` to the thread's main window when both are live windows.
void AnnounceComboBox(CComboBox& combo);

class CDialogCalendar : public CDialog {
public:
    static constexpr UINT_PTR kTimerId = 8857353;
    static constexpr UINT kTimerPeriod = 50;  // milliseconds
    static constexpr int kRefusedResult = 3;  // DoModal without a current calendar

    CDialogCalendar(CCalendar* calendar, CWnd* parent);
    ~CDialogCalendar() override;

    int DoModal() override;
    // After a scroll step: re-selects the year and month lists, repaints the grid and moves the
    // thumb to the month shown.
    void UpdateAll();

    // For a host that changes the set while the dialog is open (calendars another program
    // committed, taken in): fills the calendar list again with the current calendar selected,
    // refills and repaints the grid (the selection stays), and shows the time boxes again
    // unless one is being typed into.
    void ShowCalendarsAgain();
    // True while a time box holds a text being typed, not parsed yet.
    bool IsTypingATime();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    void OnCloseupComboMonth();
    void OnCloseupComboYear();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnCloseupComboCalendar();
    void OnButtonApply();
    void OnButtonClear();
    void OnButtonDefault();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnButtonNew();
    void OnButtonDelete();
    void OnButtonHoliday();
    void OnSelchangeComboCalendar();
    void OnSelchangeComboMonth();
    void OnSelchangeComboYear();
    LRESULT OnCommandHelp(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

    CLegendCanvas m_legendWorking;
    CLegendCanvas m_legendNonWorking;
    CLegendCanvas m_legendException;
    CTimeEdit m_timeEdits[2 * CCalendar::kWorkShiftBoxes];  // From boxes of rows 1-5, then To boxes
                                                            // of rows 1-5
    CCalScroll m_scroll;
    CComboBox m_comboYear;
    CComboBox m_comboCalendar;
    CComboBox m_comboMonth;
    CCalendarCanvas m_canvas;
    CButton m_buttonNew;
    CButton m_buttonDelete;
    CCalendar* m_calendar;    // the set edited; not owned; may be null
    bool m_controlsEnabled;   // what showAllControls last gave the controls
    bool m_timeBoxesEnabled;  // what the timer last gave the time boxes
    CTimeEdit* m_fromBoxes[CCalendar::kWorkShiftBoxes];  // the From box of row i + 1
    CTimeEdit* m_toBoxes[CCalendar::kWorkShiftBoxes];    // the To box of row i + 1

private:
    void initComboCalendar();
    void initComboMonth();
    void initComboYear();
    void showAllControls(bool enable);
    void showTimeBoxes(bool enable);
    void updateComboCalendar();
    void updateComboMonth();
    void updateComboYear();
    void updateTimeBoxes(bool force);
    // The first of the calendar's navigation years (the default one without a calendar).
    int firstYear() const;

    friend class CDialogCalendarTestAccess;  // tests and benchmarks reach the members through it
};

}  // namespace workcal

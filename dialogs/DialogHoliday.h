// CDialogHoliday: a mock-up of a dialog that would define a recurring holiday or cyclic event
// (every month or a chosen month; on a day that is, or is not, the n-th (to last) day of the
// month, and/or the n-th (to last, or every) weekday of the month). Its lists hold sample
// entries and its result is not used. While it is open a 50 ms timer keeps it consistent: one
// row always says "is" and the other "is not"; with "and" checked both rows and all four of
// their radio buttons are enabled, else only the row whose "is" is checked (row A, the day of
// the month, or row B, the weekday) and neither "is not" button.
#pragma once

#include "platform/ui/Dialog.h"

namespace workcal {

class CDialogHoliday : public CDialog {
public:
    static constexpr UINT_PTR kTimerId = 8857355;
    static constexpr UINT kTimerPeriod = 50;  // milliseconds

    explicit CDialogHoliday(CWnd* parent);
    ~CDialogHoliday() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnRadioDayIs();         // "is", row A
    void OnRadioWeekdayIs();     // "is", row B
    void OnRadioDayIsNot();      // "is not", row A
    void OnRadioWeekdayIsNot();  // "is not", row B
    void OnCheckAnd();
    void OnCheckWeekdayToLast();
    void OnCheckDayToLast();
    void OnRadioEveryMonth();
    void OnRadioChosenMonth();
    void OnRadioEveryWeekday();
    void OnRadioTheWeekday();
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    DECLARE_MESSAGE_MAP()

    CStatic m_staticThe;             // 14555
    CStatic m_staticDayOfMonth;      // 14556
    CStatic m_staticOfTheMonth;      // 14554
    CButton m_checkAnd;              // 14553
    CComboBox m_comboWeekdayNumber;  // 14535
    CComboBox m_comboWeekday;        // 14533
    CComboBox m_comboMonth;          // 14527
    CComboBox m_comboDayOfMonth;     // 14529
    CButton m_checkDayToLast;        // 14536
    CButton m_checkWeekdayToLast;    // 14537
    CButton m_radioEveryMonth;       // 14525
    CButton m_radioChosenMonth;      // 14526
    CButton m_radioDayIs;            // 14545
    CButton m_radioDayIsNot;         // 14551
    CButton m_radioWeekdayIs;        // 14548
    CButton m_radioWeekdayIsNot;     // 14552
    CButton m_radioTheWeekday;       // 14531
    CButton m_radioEveryWeekday;     // 14532
    int m_and;                       // the check state of "and"
    int m_weekdayToLast;             // of row B's "to last"
    int m_dayToLast;                 // of row A's "to last"
    bool m_dayIs;                    // the wanted check states of 14545, 14551, 14548, 14552
    bool m_dayIsNot;
    bool m_weekdayIs;
    bool m_weekdayIsNot;

private:
    void setRows(bool dayIs);
    void enableRowA(bool enable);
    void enableRowB(bool enable);
};

}  // namespace workcal

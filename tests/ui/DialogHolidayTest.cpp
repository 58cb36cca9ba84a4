// The holiday mock-up keeps one row saying "is" and the other "is not", and enables the rows by
// the "and" check box and the "is" of row A, from its timer.
#include <gtest/gtest.h>

#include <map>

#include "support/EditorTesting.h"

namespace workcal {

namespace {

// Row A: the day of the month; row B: the weekday.
const int kRowA[] = {IDC_STATIC_THE, IDC_COMBO_DAY_OF_MONTH, IDC_CHECK_DAY_TO_LAST,
                     IDC_STATIC_DAY_OF_THE_MONTH};
const int kRowB[] = {IDC_RADIO_THE_WEEKDAY, IDC_RADIO_EVERY_WEEKDAY,   IDC_COMBO_WEEKDAY_NUMBER,
                     IDC_COMBO_WEEKDAY,     IDC_CHECK_WEEKDAY_TO_LAST, IDC_STATIC_OF_THE_MONTH};
// The order gives each position in the vector from Radios() its meaning: {true, false, false,
// true} is "is" for row A and "is not" for row B. None of the four is in a row array, so RowA and
// RowB say nothing of them.
const int kIsAndIsNot[] = {IDC_RADIO_DAY_IS, IDC_RADIO_DAY_IS_NOT, IDC_RADIO_WEEKDAY_IS,
                           IDC_RADIO_WEEKDAY_IS_NOT};

// The helpers look controls up by id and use the result unchecked, so they are called from the
// script that RunModal runs, while the dialog is open. gtest builds a new dialog for each test.
class HolidayDialog : public testing::Test {
protected:
    bool Enabled(int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    bool Checked(int id) {
        return static_cast<CButton*>(dialog.GetDlgItem(id))->GetCheck() == BST_CHECKED;
    }
    // Checked states of "is" A, "is not" A, "is" B, "is not" B.
    std::vector<bool> Radios() {
        std::vector<bool> states;
        for (int id : kIsAndIsNot) {
            states.push_back(Checked(id));
        }
        return states;
    }
    // True only if all n controls are in the state asked for, so RowA(false) is not the opposite
    // of RowA(true): with one of the four controls disabled, both are false.
    bool RowEnabled(const int* ids, size_t n, bool enabled) {
        for (size_t i = 0; i < n; ++i) {
            if (Enabled(ids[i]) != enabled) {
                return false;
            }
        }
        return true;
    }
    bool RowA(bool enabled) { return RowEnabled(kRowA, std::size(kRowA), enabled); }
    bool RowB(bool enabled) { return RowEnabled(kRowB, std::size(kRowB), enabled); }
    std::map<int, bool> EveryState() {
        std::map<int, bool> states;
        for (const DialogItem& item : FindDialogTemplate(IDD_HOLIDAY)->controls) {
            // Items with id -1 cannot be told apart by id and would share one map entry, so they
            // are left out.
            if (item.id != -1) {
                states[item.id] = Enabled(item.id);
            }
        }
        return states;
    }

    // Waits until the dialog's timer has run once more, seen by its effect: it enables the
    // "is" buttons at every tick.
    bool Tick() {
        // Disabled by hand first, so that finding it enabled again shows a tick after this line;
        // otherwise the wait would end at once on the old state.
        dialog.GetDlgItem(IDC_RADIO_DAY_IS)->EnableWindow(FALSE);
        return WaitUntil([&] { return Enabled(IDC_RADIO_DAY_IS); });
    }

    CDialogHoliday dialog{nullptr};
};

TEST_F(HolidayDialog, OpensWithRowAAndItsIsWhileBothIsNotButtonsAreDisabled) {
    EXPECT_EQ(RunModal(dialog,
                       [&] {
                           ASSERT_TRUE(Tick());
                           EXPECT_EQ(Radios(), (std::vector<bool>{true, false, false, false}));
                           EXPECT_FALSE(Checked(IDC_CHECK_AND));
                           EXPECT_TRUE(RowA(true));
                           EXPECT_TRUE(RowB(false));
                           EXPECT_TRUE(Enabled(IDC_RADIO_DAY_IS));
                           EXPECT_TRUE(Enabled(IDC_RADIO_WEEKDAY_IS));
                           EXPECT_FALSE(Enabled(IDC_RADIO_DAY_IS_NOT));
                           EXPECT_FALSE(Enabled(IDC_RADIO_WEEKDAY_IS_NOT));
                           ClickOk(dialog);
                       }),
              IDOK);
}

TEST_F(HolidayDialog, AndEnablesBothRowsAndIsNotOfRowAGoesWithIsOfRowB) {
    RunModal(dialog, [&] {
        ClickItem(dialog, IDC_CHECK_AND);
        // Only this button is waited for. The rows and the "is not" of row B are read right after
        // it, so they must be set by the time it is enabled.
        ASSERT_TRUE(WaitUntil([&] { return Enabled(IDC_RADIO_DAY_IS_NOT); }));
        EXPECT_TRUE(RowA(true));
        EXPECT_TRUE(RowB(true));
        EXPECT_TRUE(Enabled(IDC_RADIO_WEEKDAY_IS_NOT));
        ClickItem(dialog, IDC_RADIO_DAY_IS_NOT);
        EXPECT_TRUE(WaitUntil([&] { return Checked(IDC_RADIO_WEEKDAY_IS); }));
        EXPECT_EQ(Radios(), (std::vector<bool>{false, true, true, false}));
        ClickItem(dialog, IDC_CHECK_AND);  // unchecked: row B's "is" now rules
        EXPECT_TRUE(WaitUntil([&] { return !Enabled(IDC_RADIO_DAY_IS_NOT); }));
        EXPECT_TRUE(RowA(false));
        EXPECT_TRUE(RowB(true));
        // Row A is disabled here, but its "is" stays clickable: it is the way back to row A, and
        // it turns row B to "is not".
        ClickItem(dialog, IDC_RADIO_DAY_IS);
        EXPECT_TRUE(WaitUntil([&] { return RowA(true); }));
        EXPECT_EQ(Radios(), (std::vector<bool>{true, false, false, true}));
        ClickItem(dialog, IDCANCEL);
    });
}

TEST_F(HolidayDialog, TheMonthAndWeekdayChoicesChangeNoOtherControl) {
    RunModal(dialog, [&] {
        // Row B, which holds two of the four buttons clicked below, is disabled until "and" is
        // checked.
        ClickItem(dialog, IDC_CHECK_AND);
        ASSERT_TRUE(Tick());
        const std::map<int, bool> before = EveryState();
        const std::vector<bool> radios = Radios();
        for (int id : {IDC_RADIO_CHOSEN_MONTH, IDC_RADIO_EVERY_MONTH, IDC_RADIO_EVERY_WEEKDAY,
                       IDC_RADIO_THE_WEEKDAY}) {
            ClickItem(dialog, id);
            ASSERT_TRUE(Tick());
            // Compared with the state before the first click, not the previous one, so a change
            // made by any step still shows. EveryState covers enabling only; Radios adds the
            // checks.
            EXPECT_EQ(EveryState(), before) << id;
            EXPECT_EQ(Radios(), radios) << id;
        }
        ClickItem(dialog, IDCANCEL);
    });
}

}  // namespace

}  // namespace workcal

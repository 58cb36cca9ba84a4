// Selecting cells and weekday headers, filling the five time boxes from the selection, and
// Apply, on March 2026 (the 1st, a Sunday, is cell 0) of an office week.
#include <gtest/gtest.h>

#include "support/CalendarFixtures.h"
#include "support/CalendarTestAccess.h"
#include "support/MessageBoxRecorder.h"

namespace workcal {

namespace {

class Selection : public testing::Test {
protected:
    void SetUp() override {
        set.AddNewCalendar(1, L"Standard", false);
        AddOfficeWeek(set, 1);
        set.SetCurrentCalendar(1);
        set.SetDate(Day(2026, 3, 1));
        set.MarkCalendarUpdated(true);
        set.Calendar(1).SetModified(false);
    }
    std::vector<int> SelectedCells() {
        std::vector<int> cells;
        for (int i = 0; i < 42; ++i) {
            if (set.Calendar(1).Grid(i).IsSelected()) {
                cells.push_back(i);
            }
        }
        return cells;
    }
    std::vector<int> SelectedDays() {
        std::vector<int> days;
        for (int k = 0; k < 7; ++k) {
            if (set.Calendar(1).GetDay(k).IsSelected()) {
                days.push_back(k);
            }
        }
        return days;
    }
    // The boxes as "hh:mm-hh:mm", "" for an empty row.
    std::vector<std::string> Boxes() {
        std::vector<std::string> rows;
        for (int b = 0; b < 5; ++b) {
            const COleDateTime from = set.GetFromBoxTime(b);
            const COleDateTime to = set.GetToBoxTime(b);
            rows.push_back(from.GetStatus() == COleDateTime::null
                               ? ""
                               : Utf8FromCString(from.Format(L"%H:%M")) + "-" +
                                     Utf8FromCString(to.Format(L"%H:%M")));
        }
        return rows;
    }
    void SetBoxes(const std::vector<std::pair<int, int>>& rows) {
        set.ClearWorkShiftBoxes();
        for (size_t b = 0; b < rows.size(); ++b) {
            if (rows[b].first >= 0) {
                set.SetFromBoxTime(static_cast<int>(b), At(rows[b].first));
                set.SetToBoxTime(static_cast<int>(b), At(rows[b].second % 24));
            }
        }
    }
    CMultiWorkShift* ExceptionOf(int day) {
        return set.Calendar(1).Exceptions().Find(Day(2026, 3, day));
    }
    CCalendar set;
};

std::vector<int> Range(int from, int to) {
    std::vector<int> r;
    for (int i = from; i <= to; ++i) {
        r.push_back(i);
    }
    return r;
}

TEST_F(Selection, RangesGrowFromTheirAnchor) {
    set.SelectCell(10, true);
    set.SelectToCell(3, true);
    EXPECT_EQ(SelectedCells(), Range(3, 10));
    EXPECT_EQ(CCalendarTestAccess::CurrentItem(set), 10);
    set.SelectToCell(20, true);
    EXPECT_EQ(SelectedCells(), Range(3, 20));

    set.SelectDay(1, true);
    set.SelectToDay(4, true);
    EXPECT_EQ(SelectedDays(), Range(1, 4));
    EXPECT_EQ(CCalendarTestAccess::CurrentItem(set), 43);
}

TEST_F(Selection, RangesNeedAnAnchorOfTheirKindAndCellsADate) {
    set.SelectDay(2, true);
    set.SelectToCell(5, true);  // the anchor is a header
    EXPECT_TRUE(SelectedCells().empty());
    set.SelectCell(4, true);
    set.SelectToDay(6, true);  // the anchor is a cell
    EXPECT_EQ(SelectedDays(), std::vector<int>{2});
    set.SelectCell(35, true);  // no date there
    EXPECT_EQ(CCalendarTestAccess::CurrentItem(set), 4);
    EXPECT_EQ(SelectedCells(), std::vector<int>{4});
    set.SelectToCell(36, true);
    EXPECT_EQ(SelectedCells(), std::vector<int>{4});
}

TEST_F(Selection, TheCurrentItemIsSelectedOnlyWhileMarkedAndValid) {
    set.SelectCell(4, true);
    EXPECT_TRUE(set.IsCurrentCellSelected());
    set.SelectDay(3, true);
    EXPECT_TRUE(set.IsCurrentCellSelected());
    set.ClearAllSelections();
    EXPECT_FALSE(set.IsCurrentCellSelected());
    EXPECT_EQ(CCalendarTestAccess::CurrentItem(set), 45);  // kept
    set.SetDate(Day(2026, 4, 1));  // April starts on a Wednesday: cell 0 holds no date
    CCalendarTestAccess::SetCurrentItem(set, 0);
    set.Calendar(1).Grid(0).SetSelected(true);
    EXPECT_FALSE(set.IsCurrentCellSelected());
}

TEST_F(Selection, TheBoxesShowTheShiftsTheSelectionAgreesOn) {
    set.SelectCell(1, true);  // Monday 2nd
    set.SelectCell(8, true);  // Monday 9th
    set.SelectDay(1, true);   // the Monday header
    set.UpdateWorkShiftBoxes();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"08:00-12:00", "13:00-17:00", "", "", ""}));

    set.SetCalendarShift(1, DataCalendar::Tuesday, At(18), At(19));
    set.SelectCell(2, true);  // Tuesday 3rd, with three shifts now
    set.UpdateWorkShiftBoxes();
    EXPECT_EQ(Boxes(), std::vector<std::string>(5, ""));

    set.ClearAllSelections();
    set.UpdateWorkShiftBoxes();
    EXPECT_EQ(Boxes(), std::vector<std::string>(5, ""));

    // An exception is compared by its own list; only five shifts fit.
    set.SetCalendarException(1, Day(2026, 3, 4), Day(2026, 3, 4), At(1), At(2));
    for (int h = 3; h < 13; h += 2) {
        set.SetCalendarException(1, Day(2026, 3, 4), Day(2026, 3, 4), At(h), At(h + 1));
    }
    set.UpdateCells();
    set.SelectCell(3, true);
    set.UpdateWorkShiftBoxes();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"01:00-02:00", "03:00-04:00", "05:00-06:00",
                                                 "07:00-08:00", "09:00-10:00"}));
}

TEST_F(Selection, AnInvalidListIsRefusedAndChangesNothing) {
    MessageBoxRecorder messages;
    set.SelectCell(1, true);
    SetBoxes({{8, 12}, {-1, -1}, {13, 17}});
    set.UpdateDaysAndCells();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Line 3 may not be preceded by an empty line\n"});
    EXPECT_EQ(ExceptionOf(2), nullptr);
    EXPECT_FALSE(set.IsCalendarUpdateNeeded());
    EXPECT_FALSE(set.IsCalendarModified(1));
}

TEST_F(Selection, ApplyMakesRemovesAndReplacesExceptions) {
    set.SetCalendarException(1, Day(2026, 3, 1), Day(2026, 3, 1), At(9), At(10));  // a Sunday
    set.UpdateCells();
    set.SelectCell(1, true);  // Monday 2nd
    set.SelectCell(0, true);  // Sunday 1st
    set.ClearWorkShiftBoxes();
    set.UpdateDaysAndCells();  // five empty rows
    ASSERT_NE(ExceptionOf(2), nullptr);
    EXPECT_TRUE(ExceptionOf(2)->IsEmpty());  // a Monday made free
    EXPECT_EQ(ExceptionOf(1), nullptr);      // a Sunday's own (empty) pattern: no exception
    EXPECT_TRUE(set.Calendar(1).Grid(1).m_exception);
    EXPECT_FALSE(set.Calendar(1).Grid(0).m_exception);
    EXPECT_TRUE(set.IsCalendarModified(1));
    EXPECT_TRUE(set.IsCalendarUpdateNeeded());

    SetBoxes({{7, 11}});
    set.UpdateDaysAndCells();  // other shifts replace the exception
    ASSERT_NE(ExceptionOf(2), nullptr);
    EXPECT_EQ(ExceptionOf(2)->Number(), 1);
    EXPECT_EQ(SelectedCells(), (std::vector<int>{0, 1}));  // still selected
    EXPECT_EQ(Boxes()[0], "07:00-11:00");                  // the boxes keep their values

    SetBoxes({{8, 12}, {13, 17}});
    set.ClearAllSelections();
    set.SelectCell(1, true);
    set.UpdateDaysAndCells();  // the weekday's own shifts: the exception goes
    EXPECT_EQ(ExceptionOf(2), nullptr);
}

TEST_F(Selection, ApplyToAHeaderAndItsCellSetsThePatternFirst) {
    set.SelectDay(1, true);   // Monday header
    set.SelectCell(8, true);  // Monday 9th
    SetBoxes({{6, 14}});
    set.UpdateDaysAndCells();
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    set.GetCalendarShifts(1, DataCalendar::Monday, starts, ends);
    ASSERT_EQ(starts.GetCount(), 1);
    EXPECT_EQ(starts[0], At(6));
    EXPECT_EQ(ExceptionOf(9), nullptr);               // equal to the new pattern
    EXPECT_TRUE(set.Calendar(1).Grid(15).m_working);  // Monday 16th follows the new pattern
}

// Each of the ten boxes keeps its own focus mark: the dialog's timer leaves the texts alone
// while any is set, so a mark that leaks to another box or stays after Clear would freeze or
// overwrite the wrong box.
TEST_F(Selection, EachTimeBoxKeepsItsOwnFocusMark) {
    auto marks = [&] {
        std::string from;
        std::string to;
        for (int b = 0; b < 5; ++b) {
            from += set.IsFromBoxInFocus(b) ? 'F' : '.';
            to += set.IsToBoxInFocus(b) ? 'T' : '.';
        }
        return from + " " + to;
    };
    EXPECT_EQ(marks(), "..... .....");
    set.SetFromBoxFocus(2, true);
    EXPECT_EQ(marks(), "..F.. .....");
    set.SetToBoxFocus(4, true);
    set.SetToBoxFocus(0, true);
    EXPECT_EQ(marks(), "..F.. T...T");
    set.SetFromBoxTime(2, At(9));
    EXPECT_EQ(marks(), "..F.. T...T");  // a time leaves the marks alone
    EXPECT_EQ(set.GetFromBoxTime(2), At(9));
    set.SetFromBoxFocus(2, false);
    set.SetToBoxFocus(0, false);
    EXPECT_EQ(marks(), "..... ....T");
    set.SetFromBoxFocus(1, true);
    set.ClearWorkShiftBoxes();  // the Clear button: times and marks
    EXPECT_EQ(marks(), "..... .....");
    EXPECT_EQ(set.GetFromBoxTime(2).GetStatus(), COleDateTime::null);
    // Indexes outside 0..4 touch nothing and answer false.
    for (int outside : {-1, 5}) {
        set.SetFromBoxFocus(outside, true);
        set.SetToBoxFocus(outside, true);
        EXPECT_FALSE(set.IsFromBoxInFocus(outside));
        EXPECT_FALSE(set.IsToBoxInFocus(outside));
    }
    EXPECT_EQ(marks(), "..... .....");
}

}  // namespace

}  // namespace workcal

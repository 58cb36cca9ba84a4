// The grid and legend controls on a test dialog, driven with real mouse and key input through
// the window (so that Qt routes moves to the capturing control as a display would), and a
// screenshot of the dialog whose grid pixels must equal what Draw renders for the same month.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <map>
#include <set>

#include "platform/ui/PaintDC.h"
#include "support/CalendarFixtures.h"
#include "support/CalendarTestAccess.h"
#include "support/ControlPixels.h"
#include "support/GridPoints.h"
#include "support/Images.h"
#include "support/ProbeDialog.h"
#include "support/TestDatabase.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

namespace {

// March 2026 (the 1st a Sunday, in cell 0) of an office week with a free Tuesday the 10th:
// day d lies in cell d - 1; cells 31..41 hold no date.
class GridControl : public testing::Test {
protected:
    // The set is filled before the dialog is created, and FindItems comes last because it asks the
    // canvas for its points and so needs the window. When the ASSERT fails, gtest skips the test
    // body, so no test sends input to a missing window.
    void SetUp() override {
        RegisterProbeTemplate();
        set.AddNewCalendar(1, L"Standard", false);
        AddOfficeWeek(set, 1);
        // Two equal times mark the date as non-working, so this one Tuesday has no shifts while
        // the Tuesdays of the week keep theirs.
        set.SetCalendarException(1, Day(2026, 3, 10), Day(2026, 3, 10), At(0), At(0));
        set.SetCurrentCalendar(1);
        set.SetDate(Day(2026, 3, 1));
        ASSERT_TRUE(dialog.Create(kProbeTemplate));
        FindItems();
    }
    void TearDown() override { dialog.DestroyWindow(); }

    // The middle of every cell and header in the control's client pixels.
    void FindItems() {
        const std::map<int, CPoint> points = GridPoints(canvas());
        for (int i = 0; i < MonthGrid::kCells; ++i) {
            cellPoint[i] = points.at(i);
        }
        for (int k = 0; k < MonthGrid::kColumns; ++k) {
            // GridPoints numbers the headers after the 42 cells: column 0 has key 42 and column 6
            // key 48. A missing key makes at() throw.
            headerPoint[k] = points.at(42 + k);
        }
    }

    CCalendarCanvas& canvas() { return dialog.m_canvas; }
    // Read from calendar 1 of the set, not from the control, so the tests see what the input did
    // to the data.
    std::set<int> SelectedCells() {
        std::set<int> s;
        for (int i = 0; i < 42; ++i) {
            if (set.Calendar(1).Grid(i).IsSelected()) {
                s.insert(i);
            }
        }
        return s;
    }
    std::set<int> SelectedHeaders() {
        std::set<int> s;
        for (int k = 0; k < 7; ++k) {
            if (set.Calendar(1).GetDay(k).IsSelected()) {
                s.insert(k);
            }
        }
        return s;
    }
    // The modifiers only travel with the mouse events and press no key. Where a key should be down
    // as well, the click runs inside Holding.
    void ClickCell(int cell, Qt::KeyboardModifiers keys = {}) {
        Click(canvas(), cellPoint[cell], keys);
    }
    // Holds a key down on the focused window for the clicks of `act`, as a user does.
    void Holding(Qt::Key key, const std::function<void()>& act) {
        // Shift and Ctrl are the two keys provided for: a key other than Shift is sent with the
        // Ctrl modifier.
        const Qt::KeyboardModifier modifier =
            key == Qt::Key_Shift ? Qt::ShiftModifier : Qt::ControlModifier;
        QTest::keyPress(QApplication::focusWidget(), key, modifier);
        act();
        // The focus is looked up again, since the clicks in `act` may have moved it. Without the
        // release the key would still count as held in later clicks.
        QTest::keyRelease(QApplication::focusWidget(), key);
    }
    // A box without a time formats to empty text, so a row with no shift reads "-".
    std::string Box(int row) {
        return Utf8FromCString(set.GetFromBoxTime(row).Format(0, LANG_USER_DEFAULT)) + "-" +
               Utf8FromCString(set.GetToBoxTime(row).Format(0, LANG_USER_DEFAULT));
    }

    // Declared before the dialog, which keeps a pointer to it: members are built in this order and
    // destroyed in reverse, so the set outlives the dialog.
    CCalendar set;
    CProbeDialog dialog{&set};
    std::map<int, CPoint> cellPoint;
    std::map<int, CPoint> headerPoint;
};

TEST_F(GridControl, APlainClickSelectsOnlyThatCellAndTheButtonUpFillsTheBoxes) {
    // Another cell is selected beforehand, so that the press has something to replace; otherwise
    // adding and replacing would look alike.
    set.SelectCell(20, true);
    Press(canvas(), cellPoint[10]);  // Wednesday the 11th
    EXPECT_EQ(SelectedCells(), std::set<int>{10});
    EXPECT_EQ(CCalendarTestAccess::CurrentItem(set), 10);
    EXPECT_EQ(Box(0), "-") << "the boxes wait for the button-up";
    Release(canvas(), cellPoint[10]);
    EXPECT_EQ(Box(0), "8:00:00 AM-12:00:00 PM");
    EXPECT_EQ(Box(1), "1:00:00 PM-5:00:00 PM");
    // The office week has two shifts a day, so the third row stays empty.
    EXPECT_EQ(Box(2), "-");
}

TEST_F(GridControl, AClickWithoutADateClearsButKeepsTheAnchorForTheNextDrag) {
    ClickCell(10);
    // Cell 40 lies past the 31st (cell 30), so it holds no date.
    ClickCell(40);
    EXPECT_EQ(SelectedCells(), std::set<int>{});
    EXPECT_EQ(Box(0), "-") << "no selected day: empty boxes";
    EXPECT_EQ(CCalendarTestAccess::CurrentItem(set), 10);
    Press(canvas(), cellPoint[40]);
    MoveTo(canvas(), cellPoint[12]);
    Release(canvas(), cellPoint[12]);
    // The drag begins on the dateless cell 40 and ends on 12, yet the range is 10 to 12: it runs
    // from the anchor left by the first click, not from the pressed cell.
    EXPECT_EQ(SelectedCells(), (std::set<int>{10, 11, 12}));
}

TEST_F(GridControl, CtrlClicksAddCellsAndShiftClickExtendsFromTheAnchor) {
    ClickCell(2);
    Holding(Qt::Key_Control, [&] {
        ClickCell(5, Qt::ControlModifier);
        ClickCell(8, Qt::ControlModifier);
    });
    EXPECT_EQ(SelectedCells(), (std::set<int>{2, 5, 8}));
    EXPECT_EQ(CCalendarTestAccess::CurrentItem(set), 8);
    // The last Ctrl click moved the anchor to 8, so Shift adds 8 to 11, and not 2 to 11. The
    // earlier cells 2 and 5 stay selected.
    Holding(Qt::Key_Shift, [&] { ClickCell(11, Qt::ShiftModifier); });
    EXPECT_EQ(SelectedCells(), (std::set<int>{2, 5, 8, 9, 10, 11}));
    ClickCell(4);
    EXPECT_EQ(SelectedCells(), std::set<int>{4}) << "the keys are up again";
}

TEST_F(GridControl, ADragFollowsTheMouseWithoutAModifierAndAddsRangesWithCtrl) {
    Press(canvas(), cellPoint[3]);
    MoveTo(canvas(), cellPoint[9]);
    EXPECT_EQ(SelectedCells(), (std::set<int>{3, 4, 5, 6, 7, 8, 9}));
    MoveTo(canvas(), cellPoint[5]);
    EXPECT_EQ(SelectedCells(), (std::set<int>{3, 4, 5})) << "the range shrinks with the mouse";
    Release(canvas(), cellPoint[5]);
    Holding(Qt::Key_Control, [&] {
        Press(canvas(), cellPoint[20], Qt::ControlModifier);
        MoveTo(canvas(), cellPoint[22]);
        MoveTo(canvas(), cellPoint[21]);
        Release(canvas(), cellPoint[21], Qt::ControlModifier);
    });
    // With Ctrl a drag only adds: cell 22 stays although the mouse went back to 21, and 3 to 5
    // remain from the first drag. Without Ctrl, above, going back from 9 to 5 dropped 6 to 9.
    EXPECT_EQ(SelectedCells(), (std::set<int>{3, 4, 5, 20, 21, 22}));
}

TEST_F(GridControl, ADragAcrossHeadersSelectsWeekdaysAndNoCells) {
    Press(canvas(), headerPoint[1]);
    MoveTo(canvas(), headerPoint[4]);
    EXPECT_EQ(SelectedHeaders(), (std::set<int>{1, 2, 3, 4}));
    // Cell 16 lies in column 2. If a header drag took the column of a cell for a header, the range
    // would shrink to 1 and 2.
    MoveTo(canvas(), cellPoint[16]);
    Release(canvas(), cellPoint[16]);
    EXPECT_EQ(SelectedHeaders(), (std::set<int>{1, 2, 3, 4}));
    EXPECT_EQ(SelectedCells(), std::set<int>{});
    // The free Tuesday the 10th does not disturb this, since it is an exception of one date and
    // the headers stand for the weekdays.
    EXPECT_EQ(Box(0), "8:00:00 AM-12:00:00 PM") << "Monday to Thursday share the office week";
}

TEST_F(GridControl, ADragOverCellsThatReachesTheHeadersKeepsItsCells) {
    Press(canvas(), cellPoint[10]);
    MoveTo(canvas(), cellPoint[12]);
    // The reverse of the header drag: a drag begun on cells ignores the headers, so the range
    // stays as it was at cell 12.
    MoveTo(canvas(), headerPoint[5]);
    Release(canvas(), headerPoint[5]);
    EXPECT_EQ(SelectedCells(), (std::set<int>{10, 11, 12}));
    EXPECT_EQ(SelectedHeaders(), std::set<int>{});
}

TEST_F(GridControl, ADragThatLeavesTheControlKeepsItsRangeAndStillFillsTheBoxes) {
    Press(canvas(), cellPoint[15]);
    MoveTo(canvas(), cellPoint[17]);
    EXPECT_EQ(CWnd::GetCapture(), &canvas());
    // Over the edit box right of the grid, then outside the dialog: still the canvas's moves.
    CRect edit;
    dialog.m_edit1.GetWindowRect(&edit);
    // MoveTo and Release take points in the canvas's client pixels, so the edit box's screen
    // rectangle is converted first.
    canvas().ScreenToClient(&edit);
    MoveTo(canvas(), edit.CenterPoint());
    MoveTo(canvas(), CPoint(-25, 120));
    EXPECT_EQ(SelectedCells(), (std::set<int>{15, 16, 17}));
    // Leaving the control does not end the drag, so the boxes are still waiting for the button-up.
    EXPECT_EQ(Box(0), "-");
    // The button goes up over the edit box, but the capture brings it to the canvas, which ends
    // the drag, lets the capture go and fills the boxes.
    Release(canvas(), edit.CenterPoint());
    EXPECT_EQ(Box(0), "8:00:00 AM-12:00:00 PM");
    EXPECT_FALSE(canvas().m_dragging);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(dialog.m_edit1.GetWindowTextLength(), 0) << "the edit box saw none of it";
}

TEST_F(GridControl, ShiftPressedInAnotherControlCountsForTheClickThatBringsTheFocus) {
    struct Case {
        const char* name;
        bool shift;
        std::set<int> selected;
    } cases[] = {{"Shift held", true, {2, 3, 4, 5, 6}}, {"no key", false, {6}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the anchor to 2 and clears what the case before selected, so the cases do not
        // depend on each other.
        ClickCell(2);
        dialog.m_edit1.SetFocus();
        if (c.shift) {
            QTest::keyPress(dialog.m_edit1.m_hWnd, Qt::Key_Shift, Qt::ShiftModifier);
        }
        // The key went to the edit box, so the canvas's own flag knows nothing of it. The range
        // from 2 to 6 must therefore come from the state of the key at the click.
        EXPECT_FALSE(canvas().m_shiftDown);
        ClickCell(6, c.shift ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(SelectedCells(), c.selected);
        if (c.shift) {
            QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift);
        }
    }
}

TEST_F(GridControl, TheCalendarKnowsWhetherTheGridHasTheFocus) {
    dialog.m_edit1.SetFocus();
    EXPECT_FALSE(CCalendarTestAccess::Focus(set));
    canvas().SetFocus();
    EXPECT_TRUE(CCalendarTestAccess::Focus(set));
    QTest::keyPress(canvas().m_hWnd, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_TRUE(canvas().m_shiftDown);
    dialog.m_edit1.SetFocus();
    EXPECT_FALSE(CCalendarTestAccess::Focus(set));
    // The release below goes to the edit box, which has the focus by then. A flag kept here would
    // never see it and would turn later plain clicks into range selections.
    EXPECT_FALSE(canvas().m_shiftDown) << "leaving the grid forgets the keys";
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift);
}

TEST_F(GridControl, TheRightButtonTakesTheFocusAndSelectsNothing) {
    ClickCell(3);
    dialog.m_edit1.SetFocus();
    Press(canvas(), cellPoint[9], {}, Qt::RightButton);
    Release(canvas(), cellPoint[9], {}, Qt::RightButton);
    EXPECT_EQ(CWnd::GetFocus(), &canvas());
    EXPECT_EQ(SelectedCells(), std::set<int>{3});
}

TEST_F(GridControl, WithoutACalendarAClickTakesTheFocusAndChangesNothing) {
    // Only the control loses its calendar; `set` remains, so SelectedCells can still show that the
    // press, the move and the release changed nothing.
    canvas().m_calendar = nullptr;
    dialog.m_edit1.SetFocus();
    Press(canvas(), cellPoint[9]);
    EXPECT_EQ(CWnd::GetFocus(), &canvas());
    EXPECT_EQ(CWnd::GetCapture(), &canvas());
    MoveTo(canvas(), cellPoint[12]);
    Release(canvas(), cellPoint[12]);
    EXPECT_EQ(SelectedCells(), std::set<int>{});
}

TEST_F(GridControl, AScreenshotShowsExactlyWhatDrawRendersForTheMonth) {
    // The range 8 to 12 includes cell 9, the free 10th, so the comparison covers selected days
    // both with and without shifts.
    Press(canvas(), cellPoint[8]);
    MoveTo(canvas(), cellPoint[12]);
    Release(canvas(), cellPoint[12]);
    ASSERT_EQ(CWnd::GetFocus(), &canvas());
    const QImage shot = dialog.m_hWnd->grab().toImage();
    TempDir dir;  // each run its own: the runs at two pixel ratios go side by side
    ASSERT_TRUE(shot.save(QString::fromStdString(dir.File("grid_dialog.png"))));

    CDC grid;
    // Draws the same set a second time into a memory DC, without the window. The two pictures can
    // only agree if the control paints the current state of the set.
    ASSERT_TRUE(DrawGridOf(set, canvas(), grid));
    const PixelDiff gridDiff = CompareControlPixels(shot, canvas(), grid);
    // A failure names the first differing pixel, its position in decimal and both values in hex.
    EXPECT_EQ(gridDiff.count, 0) << "first at " << gridDiff.x << "," << gridDiff.y << std::hex
                                 << ": " << gridDiff.ours << " instead of " << gridDiff.theirs;

    CDC legend;
    ASSERT_TRUE(DrawLegendOf(set, dialog.m_legend, DataCalendar::LegendException, legend));
    EXPECT_EQ(CompareControlPixels(shot, dialog.m_legend, legend).count, 0);
}

}  // namespace

}  // namespace workcal

// The layout of the month view: which cell shows which date, the boxes drawing lays out against
// the hit tests, the navigable years, the control's size, and views too tall for 32-bit sums.
#include <gtest/gtest.h>

#include <limits>

#include "support/CalendarFixtures.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

namespace {

using namespace MonthGrid;

constexpr LONG kMin = std::numeric_limits<LONG>::min();
constexpr LONG kMax = std::numeric_limits<LONG>::max();

TEST(MonthGridGeometry, NamedMonthsStartInTheColumnOfTheirFirstDay) {
    struct Case {
        const char* name;
        COleDateTime shown;
        int firstCell;
        int days;
    };
    const Case cases[] = {
        {"February 2015 begins on a Sunday", Day(2015, 2, 10), 0, 28},
        {"August 2015 begins on a Saturday", Day(2015, 8, 31, 23), 6, 31},
        {"March 2026 begins on a Sunday", Day(2026, 3, 1), 0, 31},
        {"a leap February", Day(2016, 2, 1), 1, 29},
        {"no leap day in 1900", Day(1900, 2, 1), 4, 28},
        {"a leap day in 2000", Day(2000, 2, 1), 2, 29},
        {"April has 30 days", Day(2029, 4, 1), 0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FirstCellOfMonth(c.shown), c.firstCell);
        EXPECT_EQ(DaysInMonth(c.shown), c.days);
        EXPECT_EQ(CellOfDate(c.shown, c.shown), c.firstCell + c.shown.GetDay() - 1);
    }
    COleDateTime invalid = Day(2015, 2, 1);
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_EQ(FirstCellOfMonth(invalid), -1);
    EXPECT_EQ(DaysInMonth(invalid), 0);
    EXPECT_EQ(DateOfCell(invalid, 3).GetStatus(), COleDateTime::null);
}

// Every month the editor can show: the two directions agree with each other and with the cells
// the calendar fills.
TEST(MonthGridGeometry, CellForDateAndDateForCellAgreeWithTheFilledGrid) {
    CCalendar set;
    set.AddNewCalendar(1, L"Standard", false);
    for (int year = kFirstYear; year <= kLastYear; ++year) {
        for (int month = 1; month <= 12; ++month) {
            const COleDateTime shown = Day(year, month, 15);
            set.SetDate(shown);
            int valid = 0;
            for (int cell = 0; cell < kCells; ++cell) {
                const COleDateTime date = DateOfCell(shown, cell);
                const CGridCell& filled = set.Calendar(1).Grid(cell);
                ASSERT_EQ(date.GetStatus(), filled.m_date.GetStatus()) << year << "-" << month;
                if (date.GetStatus() == COleDateTime::valid) {
                    ++valid;
                    ASSERT_EQ(date, filled.m_date);
                    ASSERT_EQ(CellOfDate(shown, date), cell);
                    ASSERT_EQ(cell % kColumns, date.GetDayOfWeek() - 1);
                }
            }
            ASSERT_EQ(valid, DaysInMonth(shown));
            // The neighbouring months' days have no cell.
            EXPECT_EQ(CellOfDate(shown, Day(year, month, 1) - COleDateTimeSpan(1.0)), -1);
            EXPECT_EQ(CellOfDate(shown, Day(year, month, 1) + COleDateTimeSpan(31.0)), -1);
        }
    }
    EXPECT_EQ(CellOfDate(Day(2026, 3, 1), Day(2027, 3, 1)), -1);  // same month, other year
    EXPECT_EQ(DateOfCell(Day(2026, 3, 1), -1).GetStatus(), COleDateTime::null);
    EXPECT_EQ(DateOfCell(Day(2026, 3, 1), kCells).GetStatus(), COleDateTime::null);
}

// The boxes drawing lays out are the ones hit testing finds, on a view that does not start at
// the origin (the grid control's client area under MM_HIMETRIC is (0, 0) to (w, -h)).
TEST(MonthGridGeometry, EveryBoxDrawnIsTheItemHitThere) {
    const CRect view(1000, -500, 8938, -6956);
    for (int k = 0; k < kColumns; ++k) {
        const CRect box = HeaderBox(view, k);
        EXPECT_EQ(box.top, view.top);
        EXPECT_EQ(HitHeader(box.CenterPoint(), view), k) << k;
        EXPECT_EQ(HitCell(box.CenterPoint(), view), -1) << k;
    }
    for (int cell = 0; cell < kCells; ++cell) {
        const CRect box = CellBox(view, cell);
        EXPECT_EQ(HitCell(box.CenterPoint(), view), cell) << cell;
        EXPECT_EQ(HitHeader(box.CenterPoint(), view), -1) << cell;
    }
    EXPECT_EQ(CellBox(view, 0).top, HeaderBand(view).bottom);
    EXPECT_EQ(CellBox(view, 0).left, view.left);
    EXPECT_EQ(GridBand(view).bottom, view.bottom);
}

// A client rectangle whose height does not fit a LONG difference: the bands saturate and the
// hit tests still find the items by their proportions.
TEST(MonthGridGeometry, AViewTallerThanTheLongRangeIsHitTestedWithoutOverflow) {
    struct Case {
        const char* name;
        CRect view;
        CPoint point;
        int header;
        int cell;
    };
    const Case cases[] = {
        {"header band of a 4e9 high view", CRect(0, 2000000000, 700, -2000000000),
         CPoint(350, 1900000000), 3, -1},
        {"first row", CRect(0, 2000000000, 700, -2000000000), CPoint(0, 1700000000), -1, 0},
        {"middle of the grid", CRect(0, 2000000000, 700, -2000000000), CPoint(699, -500000000), -1,
         27},
        {"last row", CRect(0, 2000000000, 700, -2000000000), CPoint(650, -1999999999), -1, 41},
        {"the whole LONG range", CRect(kMin, kMax, kMax, kMin), CPoint(0, kMax - 1), 3, -1},
        {"the whole LONG range, grid", CRect(kMin, kMax, kMax, kMin), CPoint(kMax - 1, kMin + 1),
         -1, 41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitHeader(c.point, c.view), c.header);
        EXPECT_EQ(HitCell(c.point, c.view), c.cell);
        CCalendar set;
        EXPECT_EQ(set.GetDay(c.point, c.view), c.header);
        EXPECT_EQ(set.GetCell(c.point, c.view), c.cell);
    }
}

TEST(MonthGridGeometry, TheEditorNavigatesNineteenNinetyToTwentyTwentyNine) {
    EXPECT_FALSE(IsNavigableYear(1989));
    EXPECT_TRUE(IsNavigableYear(1990));
    EXPECT_TRUE(IsNavigableYear(2029));
    EXPECT_FALSE(IsNavigableYear(2030));
}

TEST(MonthGridGeometry, TheControlIsMeasuredInDialogUnits) {
    // 188 x 150 units: a quarter and an eighth of the base units each, rounded.
    EXPECT_EQ(ControlPixels(CSize(6, 13)), CSize(282, 244));
    EXPECT_EQ(ControlPixels(CSize(7, 15)), CSize(329, 281));
    EXPECT_EQ(ControlPixels(CSize(8, 16)), CSize(376, 300));
}

}  // namespace

}  // namespace workcal

// The layout of the month view: a header band of seven weekday boxes above a grid band of
// 6 x 7 day cells, the first column Sunday; which cell shows which date of a month; the years
// the editor navigates in; and the size of the grid control in the editor. Hit testing, drawing,
// the grid control, the year list, the month scroll bar and the host's pictures all read it here.
//
// Rectangles are in the logical units of the drawing, `top` at the upper edge on the screen:
// under MM_HIMETRIC y grows upward, so a view's bottom is numerically below its top and a band's
// height is negative. Band edges are formed in double precision, truncated toward zero and held
// to the LONG range, so a view of any size gives bands without overflow.
#pragma once

#include "platform/Geometry.h"
#include "platform/OleDateTime.h"

namespace workcal {

namespace MonthGrid {

constexpr int kColumns = 7;  // column k is weekday index k: 0 = Sunday .. 6 = Saturday
constexpr int kRows = 6;
constexpr int kCells = kColumns * kRows;  // cell i is row i / 7, column i % 7

// The bands as fractions of the view's height, measured from its top edge. The grid band ends
// exactly at the bottom edge.
constexpr double kHeaderBandStart = 0.0;
constexpr double kHeaderBandHeight = 0.07;
constexpr double kGridBandStart = kHeaderBandHeight;
constexpr double kGridBandHeight = 0.93;  // start + height is exactly 1

// The years the editor navigates in (its year list, the month scroll bar and IncrementDate)
// unless the host sets others (CCalendar::SetNavigationYears).
constexpr int kFirstYear = 1990;
constexpr int kLastYear = 2029;
constexpr bool IsNavigableYear(int year) {
    return year >= kFirstYear && year <= kLastYear;
}

// The grid control in the editor, in dialog units (the scroll bar beside it is not included).
constexpr int kControlWidthUnits = 188;
constexpr int kControlHeightUnits = 150;
// The control in pixels for a dialog font whose average character is `baseUnits` pixels
// (6 x 13 for an 8-point font on a 96-dpi screen): a dialog unit is a quarter of the base
// width and an eighth of the base height, rounded to the nearest pixel.
CSize ControlPixels(CSize baseUnits);

// The horizontal band of `view` that begins `start` of its height below the top edge and is
// `height` of it high; left and right as in `view`.
CRect Band(const CRect& view, double start, double height);
inline CRect HeaderBand(const CRect& view) {
    return Band(view, kHeaderBandStart, kHeaderBandHeight);
}
inline CRect GridBand(const CRect& view) {
    return Band(view, kGridBandStart, kGridBandHeight);
}

// The box of weekday header k (0..6) and of cell i (0..41) as drawing lays them out: every
// column (band width) / 7 wide and every row (band height) / 6 high, truncated, from the band's
// top-left corner; a few units at the band's right and lower ends stay uncovered.
CRect HeaderBox(const CRect& view, int k);
CRect CellBox(const CRect& view, int cell);

// Hit testing: the weekday header (0..6) or the cell under the point, or -1 outside the
// normalised band (left and top edges inside, right and bottom edges outside). Rows count from
// the band's upper edge on the screen; under MM_HIMETRIC a point on the grid band's lower edge
// on the screen is inside and gets row 6, so HitCell gives 42..48 there, which no caller takes
// for a cell.
int HitHeader(CPoint point, const CRect& view);
int HitCell(CPoint point, const CRect& view);

// The cells of the month shown for `shown` (only its year and month count): the month's days
// fill cells from the column of its first day onward, one cell per day.
// The cell of the 1st, or -1 when the month cannot be formed (`shown` not valid).
int FirstCellOfMonth(const COleDateTime& shown);
// 28..31, or 0 when the month cannot be formed.
int DaysInMonth(const COleDateTime& shown);
// The cell that shows `date` (any time of day), or -1 when it lies outside the shown month.
int CellOfDate(const COleDateTime& shown, const COleDateTime& date);
// The date (at 00:00) that cell `cell` shows, or a null date for a cell outside the month.
COleDateTime DateOfCell(const COleDateTime& shown, int cell);

}  // namespace MonthGrid

}  // namespace workcal

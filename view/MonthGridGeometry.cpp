/*
 * Turns a view rectangle into header and grid bands, bands into boxes or hit-test indices, and
 * month dates into cell numbers and back. Everything is computed from the arguments, with no state
 * kept between calls. Drawing boxes and hit tests start from the same two bands, while the date
 * functions all rest on the weekday of the month's first day. Failure is reported by value: -1, 0
 * or a date without valid status.
 */
#include "view/MonthGridGeometry.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace workcal {

namespace MonthGrid {

namespace {

constexpr LONG kLongMin = std::numeric_limits<LONG>::min();
constexpr LONG kLongMax = std::numeric_limits<LONG>::max();

// A coordinate formed in a wider type, held to the LONG range.
LONG Saturate(double value) {
    // Both ends are caught before the cast, because converting an out-of-range double to an
    // integer is undefined.
    if (value <= static_cast<double>(kLongMin)) {
        return kLongMin;
    }
    if (value >= static_cast<double>(kLongMax)) {
        return kLongMax;
    }
    return static_cast<LONG>(value);
}
LONG Saturate(std::int64_t value) {
    return value < kLongMin ? kLongMin : value > kLongMax ? kLongMax : static_cast<LONG>(value);
}

// The first of the shown month at 00:00, or a date that is not valid.
COleDateTime FirstOfMonth(const COleDateTime& shown) {
    if (shown.GetStatus() != COleDateTime::valid) {
        COleDateTime none;
        none.SetStatus(COleDateTime::invalid);
        return none;
    }
    return COleDateTime(shown.GetYear(), shown.GetMonth(), 1, 0, 0, 0);
}

bool IsLeapYear(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

}  // namespace

CSize ControlPixels(CSize baseUnits) {
    // Round half up, as the platform's MulDiv does for positive values.
    auto scale = [](int units, int base, int per) { return (units * base + per / 2) / per; };
    // With base units 6 x 13 this gives (1128 + 2) / 4 = 282 by (1950 + 4) / 8 = 244 pixels.
    return CSize(scale(kControlWidthUnits, baseUnits.cx, 4),
                 scale(kControlHeightUnits, baseUnits.cy, 8));
}

CRect Band(const CRect& view, double start, double height) {
    const double top = view.top;
    const double span = static_cast<double>(view.bottom) - top;  // exact: two LONGs
    CRect band(view);
    band.top = Saturate(top + std::trunc(span * start));
    // The header's end and the grid's start both multiply the span by 0.07, so the bands meet
    // without gap or overlap: a view from 0 to 300 splits at 21.
    band.bottom = Saturate(top + std::trunc(span * (start + height)));
    return band;
}

CRect HeaderBox(const CRect& view, int k) {
    const CRect band = HeaderBand(view);
    const std::int64_t w = (static_cast<std::int64_t>(band.right) - band.left) / kColumns;
    return CRect(Saturate(band.left + k * w), band.top, Saturate(band.left + (k + 1) * w),
                 band.bottom);
}

CRect CellBox(const CRect& view, int cell) {
    const CRect band = GridBand(view);
    const std::int64_t w = (static_cast<std::int64_t>(band.right) - band.left) / kColumns;
    // Negative when y grows upward, so later rows step down the screen: a band from -70 to -1000
    // gives -155, and row 1 starts at -225.
    const std::int64_t h = (static_cast<std::int64_t>(band.bottom) - band.top) / kRows;
    const int row = cell / kColumns;
    const int column = cell % kColumns;
    return CRect(Saturate(band.left + column * w), Saturate(band.top + row * h),
                 Saturate(band.left + (column + 1) * w), Saturate(band.top + (row + 1) * h));
}

int HitHeader(CPoint point, const CRect& view) {
    CRect band = HeaderBand(view);
    band.NormalizeRect();
    // An empty band contains no point, so this test also keeps the division below from dividing by
    // zero.
    if (!band.PtInRect(point)) {
        return -1;
    }
    // Every product and difference in 64 bits: a band may span the whole LONG range.
    return static_cast<int>((static_cast<std::int64_t>(point.x) - band.left) * kColumns /
                            (static_cast<std::int64_t>(band.right) - band.left));
}

int HitCell(CPoint point, const CRect& view) {
    CRect band = GridBand(view);
    band.NormalizeRect();
    if (!band.PtInRect(point)) {
        return -1;
    }
    // Measured from the numerically larger edge, which is the upper one when y grows upward. For a
    // normalised band -1000..-70, y = -300 gives 230 * 6 / 930 = row 1.
    const std::int64_t row = (static_cast<std::int64_t>(band.bottom) - point.y) * kRows /
                             (static_cast<std::int64_t>(band.bottom) - band.top);
    const std::int64_t column = (static_cast<std::int64_t>(point.x) - band.left) * kColumns /
                                (static_cast<std::int64_t>(band.right) - band.left);
    return static_cast<int>(row * kColumns + column);
}

int FirstCellOfMonth(const COleDateTime& shown) {
    const COleDateTime first = FirstOfMonth(shown);
    // GetDayOfWeek counts from 1 for Sunday; a month starting on Wednesday gives 4 - 1 = cell 3.
    return first.GetStatus() == COleDateTime::valid ? first.GetDayOfWeek() - 1 : -1;
}

int DaysInMonth(const COleDateTime& shown) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const COleDateTime first = FirstOfMonth(shown);
    if (first.GetStatus() != COleDateTime::valid) {
        return 0;
    }
    const int month = first.GetMonth();
    return kDays[month - 1] + (month == 2 && IsLeapYear(first.GetYear()) ? 1 : 0);
}

int CellOfDate(const COleDateTime& shown, const COleDateTime& date) {
    const int first = FirstCellOfMonth(shown);
    if (first < 0 || date.GetStatus() != COleDateTime::valid || date.GetYear() != shown.GetYear() ||
        date.GetMonth() != shown.GetMonth()) {
        return -1;
    }
    return first + date.GetDay() - 1;
}

COleDateTime DateOfCell(const COleDateTime& shown, int cell) {
    const int day = cell - FirstCellOfMonth(shown) + 1;
    // The first test is needed because a failed lookup returns -1, which would turn cell 0 into a
    // plausible day 2.
    if (FirstCellOfMonth(shown) < 0 || cell < 0 || cell >= kCells || day < 1 ||
        day > DaysInMonth(shown)) {
        COleDateTime none;
        none.SetStatus(COleDateTime::null);
        return none;
    }
    return COleDateTime(shown.GetYear(), shown.GetMonth(), day, 0, 0, 0);
}

}  // namespace MonthGrid

}  // namespace workcal

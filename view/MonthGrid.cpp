// The month grid of the current calendar: filling the 42 cells for the shown month, stepping
// the month, and hit testing points against the header and grid bands.
// The layout itself lives in view/MonthGridGeometry.h.
#include "service/Calendar.h"
#include "view/MonthGridGeometry.h"

namespace workcal {

static_assert(CSingleCalendar::kGridCells == MonthGrid::kCells);
static_assert(CSingleCalendar::kWeekdays == MonthGrid::kColumns);
// The navigation years a set starts with are the geometry's.
static_assert(CCalendar::kDefaultFirstNavigationYear == MonthGrid::kFirstYear);
static_assert(CCalendar::kDefaultFirstNavigationYear + CCalendar::kDefaultNavigationYears - 1 ==
              MonthGrid::kLastYear);

void CCalendar::clear_cells() {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr) {
        return;
    }
    for (int i = 0; i < CSingleCalendar::kGridCells; ++i) {
        calendar->Grid(i).ClearCell();
    }
}

// Cells before the first and after the last of the month stay cleared. A 30-day month that starts
// on a Wednesday fills cells 3 to 32.
void CCalendar::update_cells() {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr) {
        return;
    }
    clear_cells();
    const int month = m_date.GetMonth();
    COleDateTime day(m_date.GetYear(), month, 1, 0, 0, 0);
    if (day.GetStatus() != COleDateTime::valid) {
        return;  // the grid stays empty
    }
    const COleDateTimeSpan oneDay(1.0);
    for (int i = MonthGrid::FirstCellOfMonth(day); i < CSingleCalendar::kGridCells; ++i) {
        CGridCell& cell = calendar->Grid(i);
        // An exception overrides the weekday's shifts, and one without shifts makes the day
        // non-working.
        if (const CMultiWorkShift* exception = calendar->Exceptions().Find(day)) {
            cell.m_exception = true;
            cell.m_working = !exception->IsEmpty();
        } else {
            // Columns are weekdays, Sunday first, so i % 7 is the weekday of the cell.
            cell.m_working = !calendar->GetDay(i % 7).Shifts().IsEmpty();
        }
        cell.m_date = day;
        day += oneDay;
        if (day.GetMonth() != month) {
            break;
        }
    }
}

void CCalendar::SetDate(COleDateTime date) {
    if (date.GetStatus() != COleDateTime::valid) {
        return;
    }
    // Must precede update_cells, which reads the month from m_date. A date that is not valid
    // leaves both the old month and its cells in place.
    m_date = date;
    update_cells();
}

void CCalendar::IncrementDate(int months) {
    int month = m_date.GetMonth();  // -1 each when m_date is not valid
    int year = m_date.GetYear();
    month = month - 1 + months % 12;  // C++ division truncates toward zero, as required
    year = year + months / 12;
    if (month < 0) {
        month += 12;
        year -= 1;
    } else if (month >= 12) {
        month -= 12;
        year += 1;
    }
    if (!IsNavigationYear(year)) {
        return;
    }
    SetDate(COleDateTime(year, month + 1, 1, 0, 0, 0));
}

void CCalendar::SetNavigationYears(int firstYear, int years) {
    constexpr int kFirst = 100;  // the years a date can have
    constexpr int kLast = 9999;
    if (years < 1 || firstYear < kFirst || firstYear > kLast || years > kLast - firstYear + 1) {
        return;
    }
    m_firstNavigationYear = firstYear;
    m_navigationYears = years;
}

bool CCalendar::IsCellValid(int cell) {
    CSingleCalendar* calendar = currentCalendarOrNull();
    // The range is tested before Grid is indexed. A day of month of 0 marks a blank cell outside
    // the shown month.
    return calendar != nullptr && cell >= 0 && cell < CSingleCalendar::kGridCells &&
           calendar->Grid(cell).GetDayOfMonth() != 0;
}

bool CCalendar::IsCellCurrent() {
    // m_currentItem holds either a cell or a weekday header; headers are numbered from
    // kFirstHeaderItem.
    return m_currentItem >= 0 && m_currentItem < kFirstHeaderItem && IsCellValid(m_currentItem);
}

bool CCalendar::IsDayCurrent() const {
    return m_currentItem >= kFirstHeaderItem && m_currentItem < kFirstHeaderItem + 7;
}

CRect CCalendar::getBarRect(const CRect& rect, double start, double height) const {
    return MonthGrid::Band(rect, start, height);
}

int CCalendar::GetDay(CPoint point, const CRect& client) {
    return MonthGrid::HitHeader(point, client);
}

int CCalendar::GetCell(CPoint point, const CRect& client) {
    return MonthGrid::HitCell(point, client);
}

}  // namespace workcal

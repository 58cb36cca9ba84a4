// The month grid of the current calendar: filling the 42 cells for the shown month, stepping
// the month, and hit testing points against the header and grid bands.
#include <cmath>

#include "service/Calendar.h"

namespace {

// The header band takes the top 7% of the view, the grid band the rest.
constexpr double kHeaderStart = 0.0;
constexpr double kHeaderHeight = 0.07;
constexpr double kGridStart = 0.07;
constexpr double kGridHeight = 0.93;

// The years the editor navigates in, shared with its year list and scroll bar.
constexpr int kFirstYear = 1990;
constexpr int kLastYear = 2029;

}  // namespace

void CCalendar::clear_cells() {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr) {
        return;
    }
    for (int i = 0; i < CSingleCalendar::kGridCells; ++i) {
        calendar->Grid(i).ClearCell();
    }
}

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
    for (int i = day.GetDayOfWeek() - 1; i < CSingleCalendar::kGridCells; ++i) {
        CGridCell& cell = calendar->Grid(i);
        if (const CMultiWorkShift* exception = calendar->Exceptions().Find(day)) {
            cell.m_exception = true;
            cell.m_working = !exception->IsEmpty();
        } else {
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
    if (year < kFirstYear || year > kLastYear) {
        return;
    }
    SetDate(COleDateTime(year, month + 1, 1, 0, 0, 0));
}

bool CCalendar::IsCellValid(int cell) {
    CSingleCalendar* calendar = currentCalendarOrNull();
    return calendar != nullptr && cell >= 0 && cell < CSingleCalendar::kGridCells &&
           calendar->Grid(cell).GetDayOfMonth() != 0;
}

bool CCalendar::IsCellCurrent() {
    return m_currentItem >= 0 && m_currentItem < kFirstHeaderItem && IsCellValid(m_currentItem);
}

bool CCalendar::IsDayCurrent() const {
    return m_currentItem >= kFirstHeaderItem && m_currentItem < kFirstHeaderItem + 7;
}

CRect CCalendar::getBarRect(const CRect& rect, double start, double height) const {
    const double span = static_cast<double>(rect.bottom) - static_cast<double>(rect.top);
    CRect band(rect);
    band.top = rect.top + static_cast<LONG>(std::trunc(span * start));
    band.bottom = rect.top + static_cast<LONG>(std::trunc(span * (start + height)));
    return band;
}

int CCalendar::GetDay(CPoint point, const CRect& client) {
    CRect band = getBarRect(client, kHeaderStart, kHeaderHeight);
    band.NormalizeRect();
    if (!band.PtInRect(point)) {
        return kNoItem;
    }
    return (point.x - band.left) * 7 / (band.right - band.left);
}

int CCalendar::GetCell(CPoint point, const CRect& client) {
    CRect band = getBarRect(client, kGridStart, kGridHeight);
    band.NormalizeRect();
    if (!band.PtInRect(point)) {
        return kNoItem;
    }
    // Rows count from the band's upper edge on the screen. Under MM_HIMETRIC the band's lower
    // edge on the screen is its smallest y, which PtInRect includes: a point on that line (only
    // reachable while the mouse is captured) gets row 6, so 42..48, which no caller takes as a
    // cell.
    const int row = (band.bottom - point.y) * 6 / (band.bottom - band.top);
    const int column = (point.x - band.left) * 7 / (band.right - band.left);
    return row * 7 + column;
}

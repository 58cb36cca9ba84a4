/*
 * Copies and clears month-view cells and derives a cell's day, weekday and text from its date,
 * with the date's status deciding whether there is one.
 */
#include "model/CalendarObject.h"

namespace workcal {

void CCalendarObject::operator=(const CCalendarObject& other) {
    m_selected = other.m_selected;
    m_shifts = other.m_shifts;
}

CGridCell::CGridCell(const CGridCell& other)
    : CCalendarObject(other),
      m_date(other.m_date),
      m_working(other.m_working),
      m_exception(other.m_exception) {}

void CGridCell::operator=(const CGridCell& other) {
    // The qualified name is needed: a plain assignment would pick this same operator and recurse.
    CCalendarObject::operator=(other);
    m_date = other.m_date;
    m_working = other.m_working;
    m_exception = other.m_exception;
}

void CGridCell::ClearCell() {
    m_date.SetStatus(COleDateTime::null);
    m_working = false;
    m_exception = false;
}

int CGridCell::GetDayOfMonth() const {
    if (m_date.GetStatus() != COleDateTime::valid) {
        return 0;
    }
    return m_date.GetDay();
}

int CGridCell::GetDayOfWeek() const {
    if (m_date.GetStatus() != COleDateTime::valid) {
        return 0;
    }
    return m_date.GetDayOfWeek();
}

CString CGridCell::GetText() const {
    CString text;
    int day = GetDayOfMonth();
    // Both 0 (no date) and -1 (date cannot be split) leave the text empty.
    if (day > 0) {
        text.Format(L"%d", day);
    }
    return text;
}

}  // namespace workcal

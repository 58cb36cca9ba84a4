/*
 * Validity and order both hinge on midnight: as an end it stands for the close of the day although
 * its day count is the lowest, so IsValid and operator> test for it before relying on plain time
 * order.
 */
#include "model/WorkShift.h"

namespace workcal {

COleDateTime ParseMidnight() {
    COleDateTime midnight;
    midnight.ParseDateTime(L"12:00:00 AM", 0, LOCALE_USER_DEFAULT);
    return midnight;
}

CWorkShift::CWorkShift() {
    m_start.m_dt = 0.0;
    m_start.m_status = COleDateTime::null;
    m_end.m_dt = 0.0;
    m_end.m_status = COleDateTime::null;
}

void CWorkShift::operator=(const CWorkShift& other) {
    m_start = other.m_start;
    m_end = other.m_end;
}

void CWorkShift::Clear() {
    m_start.SetStatus(COleDateTime::null);
    m_end.SetStatus(COleDateTime::null);
}

bool CWorkShift::IsNull() const {
    return m_start.GetStatus() == COleDateTime::null && m_end.GetStatus() == COleDateTime::null;
}

bool CWorkShift::IsValid() const {
    if (m_start.GetStatus() != COleDateTime::valid || m_end.GetStatus() != COleDateTime::valid) {
        return false;
    }
    // 22:00 to 00:00 passes by the first test; 22:00 to 06:00 fails both.
    return m_end == ParseMidnight() || m_end >= m_start;
}

bool CWorkShift::operator==(const CWorkShift& other) const {
    return m_start == other.m_start && m_end == other.m_end;
}

bool CWorkShift::operator>(const CWorkShift& earlier) const {
    // Without the first test, a 09:00 start would count as later than an end of 00:00.
    return earlier.m_end != ParseMidnight() && m_start > earlier.m_end;
}

}  // namespace workcal

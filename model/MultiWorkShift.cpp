/*
 * Shifts enter the list either through the checked Add, which silently drops an invalid one, or
 * through the two-time Add and AddDirty, which keep blank and half-filled rows. IsValid judges
 * such rows in order, and Clean filters them by passing each one back through the checked Add.
 */
#include "model/MultiWorkShift.h"

namespace workcal {

void CMultiWorkShift::Add(const CWorkShift& shift) {
    if (shift.IsValid()) {
        m_shifts.Add(shift);
    }
}

void CMultiWorkShift::Add(COleDateTime start, COleDateTime end) {
    CWorkShift shift;
    shift.SetStart(start);
    shift.SetEnd(end);
    m_shifts.Add(shift);
}

void CMultiWorkShift::AddDirty(const CWorkShift& shift) {
    m_shifts.Add(shift);
}

void CMultiWorkShift::Clean() {
    // The copy is needed because Add appends to the same array that RemoveAll empties.
    Array<CWorkShift> copy(m_shifts);
    m_shifts.RemoveAll();
    for (int i = 0; i < copy.GetCount(); ++i) {
        Add(copy[i]);
    }
}

bool CMultiWorkShift::IsValid(CString& message) const {
    bool valid = true;
    bool emptyLineSeen = false;
    for (int i = 0; i < Number(); ++i) {
        const int line = i + 1;
        const CWorkShift& shift = m_shifts[i];
        CString text;
        if (!shift.IsValid()) {
            if (shift.IsNull()) {
                // A blank row is no fault by itself, so trailing ones pass; the flag stays set,
                // and every later valid row is reported.
                emptyLineSeen = true;
                continue;
            }
            text.Format(L"Line %d is invalid\n", line);
            valid = false;
        } else if (emptyLineSeen) {
            text.Format(L"Line %d may not be preceded by an empty line\n", line);
            valid = false;
        } else if (i > 0 && !(shift > m_shifts[i - 1])) {
            // Touching shifts land here too: after 08:00-12:00, a start of 12:00 is not strictly
            // later than the end.
            text.Format(L"Line %d is before line %d\n", line, line - 1);
            valid = false;
        }
        message += text;
    }
    return valid;
}

bool CMultiWorkShift::operator==(const CMultiWorkShift& other) const {
    if (Number() == 0 && other.Number() == 0) {
        return true;
    }
    if (Number() != other.Number()) {
        return false;
    }
    for (int i = 0; i < Number(); ++i) {
        if (m_shifts[i] != other.m_shifts[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace workcal

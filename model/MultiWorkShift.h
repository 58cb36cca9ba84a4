// CMultiWorkShift: the shifts of one day in the order in which they were added: a weekday's
// pattern, an exception date's shifts, or the rows typed into the editor. The list is never
// sorted or merged by itself and has no maximum length. It owns its storage; copies are deep.
#pragma once

#include "model/Array.h"
#include "model/WorkShift.h"
#include "platform/String.h"

namespace workcal {

class CMultiWorkShift {
public:
    CMultiWorkShift() = default;
    CMultiWorkShift(const CMultiWorkShift& other) = default;
    ~CMultiWorkShift() = default;
    // Deep copy; assigning a list to itself changes nothing.
    void operator=(const CMultiWorkShift& other) { m_shifts = other.m_shifts; }

    // Appends a copy of the shift only if it is valid.
    void Add(const CWorkShift& shift);
    // Appends a shift with exactly these times, without any check.
    void Add(COleDateTime start, COleDateTime end);
    // Appends a copy of the shift without any check, null and invalid shifts included.
    void AddDirty(const CWorkShift& shift);
    // Removes every shift that is not valid; the others keep their order.
    void Clean();
    void RemoveAll() { m_shifts.RemoveAll(); }

    int Number() const { return m_shifts.GetCount(); }
    bool IsEmpty() const { return Number() == 0; }
    // A bad index shows "Attempted to access array member out-of-bounds" and yields a null shift.
    const CWorkShift& ShiftAt(int index) const { return m_shifts[index]; }
    COleDateTime StartAt(int index) const { return ShiftAt(index).GetStart(); }
    COleDateTime EndAt(int index) const { return ShiftAt(index).GetEnd(); }

    // Checks the list as the rows of a form, lines numbered from 1, and appends one text per
    // fault to `message` (which is never cleared): "Line %d is invalid\n" for a row that is
    // neither valid nor empty, "Line %d may not be preceded by an empty line\n" for a valid row
    // after an empty one, and "Line %d is before line %d\n" for a valid row that may not follow
    // the row before it. An empty list is valid.
    bool IsValid(CString& message) const;

    // Same number of shifts and, position by position, equal shifts.
    bool operator==(const CMultiWorkShift& other) const;
    bool operator!=(const CMultiWorkShift& other) const { return !(*this == other); }

private:
    Array<CWorkShift> m_shifts;  // m_data, m_capacity, m_growBy, m_count; spare slots are null
};

}  // namespace workcal

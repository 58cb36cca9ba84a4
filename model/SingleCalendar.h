// CSingleCalendar: one named working-time calendar: a name, two flags, the weekly pattern (the
// shift list of each weekday header, index 0 = Sunday), the exceptions (a shift list per date at
// 00:00; an empty list makes the date non-working) and the 42 cells of its month grid.
// The shifts of a date are those of its live exception entry if it has one, else its weekday's.
#pragma once

#include "model/CalendarObject.h"
#include "model/Hash.h"
#include "model/MultiWorkShift.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"

namespace workcal {

class CSingleCalendar {
public:
    static constexpr int kGridCells = 42;
    static constexpr int kWeekdays = 7;

    CSingleCalendar() = default;
    CSingleCalendar(const CSingleCalendar& other) = default;
    ~CSingleCalendar() = default;  // exceptions, weekday headers, cells, name: in this order
    // Copies the name, the cells, the weekday headers and the exceptions; the target keeps its
    // own m_modified and m_used.
    void operator=(const CSingleCalendar& other);

    CString GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }
    bool IsModified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }
    bool IsUsed() const { return m_used; }
    void SetUsed(bool used) { m_used = used; }

    // Weekday header k, 0 = Sunday .. 6 = Saturday. An index out of range gives a scratch
    // object (an empty header or cell) that belongs to no calendar.
    CGridDay& GetDay(int k);
    const CGridDay& GetDay(int k) const;
    // Grid cell i, 0..41.
    CGridCell& Grid(int i);
    const CGridCell& Grid(int i) const;

    // The exception list of `date`: a missing date gets a new empty list (a non-working
    // exception), a removed one comes back with its old shifts. To ask whether a date has an
    // exception, use Exceptions().Contains(date).
    CMultiWorkShift& Exception(COleDateTime date) { return m_exceptions[date]; }
    Hash<COleDateTime, CMultiWorkShift>& Exceptions() { return m_exceptions; }
    const Hash<COleDateTime, CMultiWorkShift>& Exceptions() const { return m_exceptions; }

private:
    bool m_modified = true;  // created or changed in the editor since it was added to the set
    bool m_used = false;     // a default calendar or in use by the host: not deletable
    CString m_name;
    CGridCell m_grid[kGridCells];  // the month grid (view state)
    CGridDay m_days[kWeekdays];    // the weekly pattern, index 0 = Sunday
    Hash<COleDateTime, CMultiWorkShift> m_exceptions;
};

}  // namespace workcal

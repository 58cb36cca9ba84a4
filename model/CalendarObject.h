// The parts of a calendar's month view that carry a selection mark and a shift list:
// CCalendarObject is their base; CGridCell is one of the 42 day cells of the 6 x 7 month grid
// (cell i in row i / 7 and column i % 7, the column being the weekday index, 0 = Sunday), and
// CGridDay one of the 7 weekday headers, whose shift list is the weekly pattern of its weekday.
#pragma once

#include "model/MultiWorkShift.h"
#include "platform/OleDateTime.h"
#include "platform/String.h"

namespace workcal {

class CCalendarObject {
public:
    CCalendarObject() = default;
    CCalendarObject(const CCalendarObject& other) = default;
    ~CCalendarObject() = default;  // not virtual: the objects live by value in their calendar

    virtual bool IsSelected() { return m_selected; }
    virtual void SetSelected(bool selected) { m_selected = selected; }
    // Copies the selection mark and the shift list (deep).
    virtual void operator=(const CCalendarObject& other);

    CMultiWorkShift& Shifts() { return m_shifts; }
    const CMultiWorkShift& Shifts() const { return m_shifts; }

protected:
    bool m_selected = false;   // selected in the editor
    CMultiWorkShift m_shifts;  // the object's shift list
};

// One day cell. Its inherited shift list is not used for its date; its mark selects the date.
class CGridCell : public CCalendarObject {
public:
    CGridCell() { ClearCell(); }
    CGridCell(const CGridCell& other);
    void operator=(const CGridCell& other);
    using CCalendarObject::operator=;

    // Makes the cell show no date: the date's status null (its day count stays), both flags false.
    // The selection mark and the shift list stay.
    void ClearCell();

    // Day of the month (1..31), 0 without a date, -1 when the date cannot be split into fields.
    int GetDayOfMonth() const;
    // Weekday number, 1 = Sunday .. 7 = Saturday; 0 without a date, -1 when it cannot be split.
    int GetDayOfWeek() const;
    // The day of the month as "%d", or empty.
    CString GetText() const;

    COleDateTime m_date;       // 00:00 of the shown date; null outside the shown month
    bool m_working = false;    // the date has shifts (its exception's, or else its weekday's)
    bool m_exception = false;  // the date has a live exception entry
};

// One weekday header.
class CGridDay : public CCalendarObject {
public:
    CGridDay() = default;
    CGridDay(const CGridDay& other) = default;
    using CCalendarObject::operator=;
    void operator=(const CGridDay& other) { CCalendarObject::operator=(other); }
};

}  // namespace workcal

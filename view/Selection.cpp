// Selecting days and weekdays of the month grid, the five From/To boxes, and Apply.
//
// Selection marks live in the cells and weekday headers of the current calendar, by grid
// position. A single cell can be selected only while it shows a date; a range marks every cell
// between its ends, and marks on cells without a date are ignored by filling the boxes and by
// Apply. Without a current calendar every operation here does nothing (or answers false).
#include <algorithm>

#include "platform/MessageBox.h"
#include "service/Calendar.h"

namespace workcal {

void CCalendar::SelectCell(int cell, bool select) {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr || cell < 0 || cell >= CSingleCalendar::kGridCells ||
        calendar->Grid(cell).GetDayOfMonth() < 1) {
        return;
    }
    m_currentItem = cell;
    calendar->Grid(cell).SetSelected(select);
}

void CCalendar::SelectToCell(int cell, bool select) {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr || m_currentItem < 0 || m_currentItem >= kFirstHeaderItem || cell < 0 ||
        cell >= CSingleCalendar::kGridCells || calendar->Grid(cell).GetDayOfMonth() < 1) {
        return;
    }
    for (int i = std::min(cell, m_currentItem); i <= std::max(cell, m_currentItem); ++i) {
        calendar->Grid(i).SetSelected(select);
    }
}

void CCalendar::SelectDay(int day, bool select) {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr || !IsDayValid(day)) {
        return;
    }
    m_currentItem = kFirstHeaderItem + day;
    calendar->GetDay(day).SetSelected(select);
}

void CCalendar::SelectToDay(int day, bool select) {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr || !IsDayCurrent() || !IsDayValid(day)) {
        return;
    }
    const int anchor = m_currentItem - kFirstHeaderItem;
    for (int k = std::min(day, anchor); k <= std::max(day, anchor); ++k) {
        calendar->GetDay(k).SetSelected(select);
    }
}

void CCalendar::ClearAllSelections() {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr) {
        return;
    }
    for (int k = 0; k < CSingleCalendar::kWeekdays; ++k) {
        calendar->GetDay(k).SetSelected(false);
    }
    for (int i = 0; i < CSingleCalendar::kGridCells; ++i) {
        calendar->Grid(i).SetSelected(false);
    }
}

bool CCalendar::IsCurrentCellSelected() {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr) {
        return false;
    }
    if (IsDayCurrent()) {
        return calendar->GetDay(m_currentItem - kFirstHeaderItem).IsSelected();
    }
    if (IsCellCurrent()) {
        return calendar->Grid(m_currentItem).IsSelected();
    }
    return false;
}

void CCalendar::ClearWorkShiftBoxes() {
    for (WorkShiftBox& b : m_workShiftBoxes) {
        b.shift.Clear();
        b.fromFocus = false;
        b.toFocus = false;
    }
}

namespace {

// The shifts a selected item stands for: a cell's exception if it has one, else its weekday's
// pattern; a weekday header's own pattern.
CMultiWorkShift& EffectiveShifts(CSingleCalendar& calendar, CGridCell& cell) {
    if (cell.m_exception) {
        return calendar.Exception(cell.m_date);
    }
    return calendar.GetDay(cell.GetDayOfWeek() - 1).Shifts();
}

}  // namespace

void CCalendar::UpdateWorkShiftBoxes() {
    ClearWorkShiftBoxes();
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr) {
        return;
    }
    // The selected valid cells in index order, then the selected headers: all must agree.
    const CMultiWorkShift* reference = nullptr;
    auto agrees = [&reference](const CMultiWorkShift& shifts) {
        if (reference == nullptr) {
            reference = &shifts;
            return true;
        }
        return !(shifts != *reference);
    };
    for (int i = 0; i < CSingleCalendar::kGridCells; ++i) {
        CGridCell& cell = calendar->Grid(i);
        if (cell.IsSelected() && cell.GetDayOfMonth() > 0 &&
            !agrees(EffectiveShifts(*calendar, cell))) {
            return;
        }
    }
    for (int k = 0; k < CSingleCalendar::kWeekdays; ++k) {
        if (calendar->GetDay(k).IsSelected() && !agrees(calendar->GetDay(k).Shifts())) {
            return;
        }
    }
    if (reference == nullptr) {
        return;
    }
    const int n = std::min(reference->Number(), static_cast<int>(kWorkShiftBoxes));
    for (int i = 0; i < n; ++i) {
        m_workShiftBoxes[i].shift = reference->ShiftAt(i);
    }
}

void CCalendar::UpdateDaysAndCells() {
    CSingleCalendar* calendar = currentCalendarOrNull();
    if (calendar == nullptr) {
        return;
    }
    CMultiWorkShift rows;
    for (const WorkShiftBox& b : m_workShiftBoxes) {
        rows.AddDirty(b.shift);
    }
    CString message;
    if (!rows.IsValid(message)) {
        AfxMessageBox(message, MB_OK);
        return;
    }
    rows.Clean();
    for (int k = 0; k < CSingleCalendar::kWeekdays; ++k) {
        if (calendar->GetDay(k).IsSelected()) {
            calendar->GetDay(k).Shifts() = rows;
            calendar->SetModified(true);
        }
    }
    for (int i = 0; i < CSingleCalendar::kGridCells; ++i) {
        CGridCell& cell = calendar->Grid(i);
        if (!cell.IsSelected() || cell.GetDayOfMonth() <= 0) {
            continue;
        }
        calendar->Exceptions().Remove(cell.m_date);
        // Compared with the weekday as this Apply left it: a changed pattern counts.
        if (rows != calendar->GetDay(cell.GetDayOfWeek() - 1).Shifts()) {
            calendar->Exception(cell.m_date) = rows;
        }
        calendar->SetModified(true);
    }
    markCalendarChanged(m_currentCalendar);
    update_cells();
    m_updated = false;
}

void CCalendar::SetFromBoxTime(int index, COleDateTime time) {
    if (WorkShiftBox* b = box(index)) {
        b->shift.SetStart(time);
    }
}

COleDateTime CCalendar::GetFromBoxTime(int index) const {
    const WorkShiftBox* b = box(index);
    return b != nullptr ? b->shift.GetStart() : CWorkShift().GetStart();
}

void CCalendar::SetToBoxTime(int index, COleDateTime time) {
    if (WorkShiftBox* b = box(index)) {
        b->shift.SetEnd(time);
    }
}

COleDateTime CCalendar::GetToBoxTime(int index) const {
    const WorkShiftBox* b = box(index);
    return b != nullptr ? b->shift.GetEnd() : CWorkShift().GetEnd();
}

void CCalendar::SetFromBoxFocus(int index, bool focus) {
    if (WorkShiftBox* b = box(index)) {
        b->fromFocus = focus;
    }
}

bool CCalendar::IsFromBoxInFocus(int index) const {
    const WorkShiftBox* b = box(index);
    return b != nullptr && b->fromFocus;
}

void CCalendar::SetToBoxFocus(int index, bool focus) {
    if (WorkShiftBox* b = box(index)) {
        b->toFocus = focus;
    }
}

bool CCalendar::IsToBoxInFocus(int index) const {
    const WorkShiftBox* b = box(index);
    return b != nullptr && b->toFocus;
}

}  // namespace workcal

// The calendar set: construction, the current calendar, adding, copying, deleting and listing
// calendars, weekly shifts and the modification flag.
#include "service/Calendar.h"

#include "service/WorkingTimeIndex.h"
#include "service/ZonedIndex.h"

namespace workcal {

namespace {

// Guards the index day - 1 in the shift methods below.
bool IsWeekDay(DataCalendar::WeekDay day) {
    return day >= DataCalendar::Sunday && day <= DataCalendar::Saturday;
}

}  // namespace

// Starts with no calendar selected, which -1 stands for. The shift boxes are cleared and the font
// is set before update_cells() runs, so it never meets unset members.
CCalendar::CCalendar()
    : m_currentCalendar(-1),
      m_date(COleDateTime::GetCurrentTime()),
      m_currentItem(0),
      m_focus(false),
      m_updated(false),
      m_font(),
      m_workingTime(std::make_unique<CWorkingTimeIndexes>()),
      m_zonedTime(std::make_unique<CZonedIndexes>()) {
    for (WorkShiftBox& b : m_workShiftBoxes) {
        b.shift.Clear();
        b.fromFocus = false;
        b.toFocus = false;
    }
    initFont(m_font);
    update_cells();
}

// The copy gets new, empty index objects instead of the other's, so that neither set answers from,
// or invalidates, what the other has built. The zones are shared: only the pointers to the
// constant zone objects are copied.
CCalendar::CCalendar(const CCalendar& other)
    : m_currentCalendar(other.m_currentCalendar),
      m_date(other.m_date),
      m_currentItem(other.m_currentItem),
      m_focus(other.m_focus),
      m_updated(other.m_updated),
      m_font(other.m_font),
      m_firstNavigationYear(other.m_firstNavigationYear),
      m_navigationYears(other.m_navigationYears),
      m_calendars(other.m_calendars),
      m_workingTime(std::make_unique<CWorkingTimeIndexes>()),
      m_zones(other.m_zones),
      m_zonedTime(std::make_unique<CZonedIndexes>()) {
    for (int i = 0; i < kWorkShiftBoxes; ++i) {
        m_workShiftBoxes[i] = other.m_workShiftBoxes[i];
    }
}

void CCalendar::operator=(const CCalendar& other) {
    m_calendars = other.m_calendars;
    m_zones = other.m_zones;
    // The indexes stay this object's own, but they may describe the calendars and zones just
    // replaced. So this comes after both assignments.
    MarkCalendarsChanged();
    m_date = other.m_date;
    m_currentItem = other.m_currentItem;
    m_updated = other.m_updated;
    m_focus = other.m_focus;
    m_font = other.m_font;
    m_firstNavigationYear = other.m_firstNavigationYear;
    m_navigationYears = other.m_navigationYears;
}

CCalendar::~CCalendar() = default;

// The id is stored unchecked, so afterwards m_currentCalendar may name no live calendar.
void CCalendar::SetCurrentCalendar(int id) {
    m_currentCalendar = id;
    update_cells();  // does nothing unless the id names a live calendar
}

// Also serves for an id that exists already: its name and flags are then overwritten.
// SetModified(false) follows SetName(), so the calendar ends up unmodified whatever naming it does
// to the flag. The calendar becomes the current one.
void CCalendar::AddNewCalendar(int id, const CString& name, bool used) {
    CSingleCalendar& calendar = m_calendars[id];  // may create or revive it
    markCalendarChanged(id);
    calendar.SetName(name);
    calendar.SetModified(false);
    calendar.SetUsed(used);
    m_currentCalendar = id;
}

void CCalendar::CopyCalendar(int target, int source) {
    // Both ids are checked before operator[] is used, which would otherwise create a missing
    // calendar.
    if (!m_calendars.Contains(target) || !m_calendars.Contains(source)) {
        return;
    }
    CSingleCalendar& to = m_calendars[target];
    // The assignment below overwrites the whole calendar, name included, so the target's own name
    // is saved first and put back after it.
    const CString name = to.GetName();
    to = m_calendars[source];  // nodes never move: both references stay good
    to.SetName(name);
    if (auto zone = m_zones.find(source); zone != m_zones.end()) {
        m_zones[target] = zone->second;  // the shifts are wall-clock times of this zone
    } else {
        // A source without a zone must leave the target without one too, or the copied shifts
        // would be read on the target's former clocks.
        m_zones.erase(target);
    }
    markCalendarChanged(target);
}

void CCalendar::DeleteCalendar(int id) {
    m_calendars.Remove(id);
    markCalendarChanged(id);
    // Deleting the current calendar selects the first one left, or -1 when none is. Deleting
    // another calendar leaves the selection alone.
    if (id == m_currentCalendar) {
        m_currentCalendar = m_calendars.GetCount() > 0 ? m_calendars.KeyAt(0) : -1;
    }
}

// The two arrays run in parallel: names[i] belongs to ids[i]. What they held before is dropped.
void CCalendar::GetCalendarIds(Array<int>& ids, Array<CString>& names) {
    const int n = m_calendars.GetCount();
    ids.RemoveAll();
    names.RemoveAll();
    // Room for n, grown only when short, so that repeated calls do not grow the host's arrays.
    if (ids.GetCapacity() < n) {
        // Grow() is given the shortfall, not the total: with a capacity of 4 and n = 6 it is asked
        // for 2.
        ids.Grow(n - ids.GetCapacity());
    }
    if (names.GetCapacity() < n) {
        names.Grow(n - names.GetCapacity());
    }
    for (int i = 0; i < n; ++i) {
        ids.Add(m_calendars.KeyAt(i));
        names.Add(m_calendars.ValueAt(i).GetName());
    }
}

// Adds a shift to those the day has already; it replaces none. An unknown id or a day outside the
// week is ignored without a sign to the caller.
void CCalendar::SetCalendarShift(int id, DataCalendar::WeekDay day, COleDateTime from,
                                 COleDateTime to) {
    CSingleCalendar* calendar = liveCalendar(id);
    if (calendar == nullptr || !IsWeekDay(day)) {
        return;
    }
    calendar->GetDay(day - 1).Shifts().Add(from, to);
    markCalendarChanged(id);
}

void CCalendar::GetCalendarShifts(int id, DataCalendar::WeekDay day, Array<COleDateTime>& starts,
                                  Array<COleDateTime>& ends) {
    // The arrays are emptied before the checks, so that a refused call gives no shifts instead of
    // leaving an earlier call's.
    starts.RemoveAll();
    ends.RemoveAll();
    CSingleCalendar* calendar = liveCalendar(id);
    if (calendar == nullptr || !IsWeekDay(day)) {
        return;
    }
    const CMultiWorkShift& shifts = calendar->GetDay(day - 1).Shifts();
    for (int i = 0; i < shifts.Number(); ++i) {
        starts.Add(shifts.StartAt(i));
        ends.Add(shifts.EndAt(i));
    }
}

// An id that names no live calendar counts as unmodified.
bool CCalendar::IsCalendarModified(long id) {
    const CSingleCalendar* calendar = liveCalendar(static_cast<int>(id));
    return calendar != nullptr && calendar->IsModified();
}

// Gives null for an index outside the boxes, so callers must test the result before using it.
WorkShiftBox* CCalendar::box(int index) {
    return index >= 0 && index < kWorkShiftBoxes ? &m_workShiftBoxes[index] : nullptr;
}

const WorkShiftBox* CCalendar::box(int index) const {
    return index >= 0 && index < kWorkShiftBoxes ? &m_workShiftBoxes[index] : nullptr;
}

}  // namespace workcal

#include "persistence/CalendarSnapshot.h"

#include <cstdio>

namespace {

// A date or time exactly: its status and every bit of its day count.
void Append(std::string& text, const COleDateTime& t) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "|%d:%a", static_cast<int>(t.GetStatus()), t.m_dt);
    text += buffer;
}

// A recordset member as read: null, or its value.
template <typename Recordset>
void AppendField(std::string& text, Recordset& set, COleDateTime& member) {
    if (set.IsFieldNull(&member)) {
        text += "|null";
    } else {
        Append(text, member);
    }
}

template <typename Recordset>
void AppendSlots(std::string& text, Recordset& set) {
    for (int slot = 0; slot < 5; ++slot) {
        const ShiftSlot s = SlotOf(set, slot);
        AppendField(text, set, *s.from);
        AppendField(text, set, *s.to);
    }
}

std::string Flag(CDaoRecordset& set, BOOL& member) {
    return set.IsFieldNull(&member) ? "|null" : member ? "|1" : "|0";
}

void AppendShifts(std::string& text, const CMultiWorkShift& shifts) {
    for (int i = 0; i < shifts.Number(); ++i) {
        Append(text, shifts.StartAt(i));
        Append(text, shifts.EndAt(i));
    }
    text += ";";
}

}  // namespace

std::string StoredRowText(CCalendarSet& set) {
    return "CalendarSummary|" + Utf8FromCString(set.m_CalendarName);
}

std::string StoredRowText(CCalendarWorkingTimesSet& set) {
    std::string text = "CalendarWorkingTimeSummary|" +
                       (set.IsFieldNull(&set.m_DayOfWeek) ? std::string("null")
                                                          : std::to_string(set.m_DayOfWeek)) +
                       Flag(set, set.m_Working);
    AppendSlots(text, set);
    return text;
}

std::string StoredRowText(CCalendarExceptionSet& set) {
    std::string text = "CalendarExceptionSummary";
    AppendField(text, set, set.m_FromDate);
    AppendField(text, set, set.m_ToDate);
    text += Flag(set, set.m_Working);
    AppendSlots(text, set);
    return text;
}

std::string MemoryText(CCalendar& set, int id) {
    std::string text;
    CSingleCalendar* calendar = set.Calendars().Find(id);
    if (calendar == nullptr) {
        return text;
    }
    for (int k = 0; k < 7; ++k) {
        AppendShifts(text, calendar->GetDay(k).Shifts());
    }
    calendar->Exceptions().ForEach([&](const COleDateTime& date, const CMultiWorkShift& shifts) {
        Append(text, date);
        AppendShifts(text, shifts);
    });
    return text;
}

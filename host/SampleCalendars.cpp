#include "host/SampleCalendars.h"

namespace workcal {

namespace {

COleDateTime At(int hour, int minute = 0) {
    COleDateTime t;
    t.SetTime(hour % 24, minute, 0);  // 24:00 is midnight, the end of the day
    return t;
}

COleDateTime Date(int year, int month, int day) {
    return COleDateTime(year, month, day, 0, 0, 0);
}

void Shift(CCalendar& set, int id, int weekday, COleDateTime from, COleDateTime to) {
    set.SetCalendarShift(id, static_cast<DataCalendar::WeekDay>(weekday), from, to);
}

void Shift(CCalendar& set, int id, int weekday, int from, int to) {
    Shift(set, id, weekday, At(from), At(to));
}

// Passes 00:00 for both times, which is how this code asks for days off. Both dates are included,
// so 24 to 26 December is three days.
void Free(CCalendar& set, int id, COleDateTime from, COleDateTime to) {
    set.SetCalendarException(id, from, to, At(0), At(0));
}

void Worked(CCalendar& set, int id, COleDateTime date, int from, int to) {
    set.SetCalendarException(id, date, date, At(from), At(to));
}

}  // namespace

void AddSampleCalendars(CCalendar& set) {
    set.AddNewCalendar(1, L"Standard", false);
    for (int day = DataCalendar::Monday; day <= DataCalendar::Friday; ++day) {
        Shift(set, 1, day, 8, 12);
        Shift(set, 1, day, 13, 17);
    }
    Free(set, 1, Date(2026, 1, 1), Date(2026, 1, 1));
    Free(set, 1, Date(2026, 4, 3), Date(2026, 4, 6));  // Easter
    Free(set, 1, Date(2026, 5, 1), Date(2026, 5, 1));
    Free(set, 1, Date(2026, 12, 24), Date(2026, 12, 26));
    Free(set, 1, Date(2026, 12, 31), Date(2026, 12, 31));
    Worked(set, 1, Date(2026, 3, 14), 9, 13);  // inventory

    set.AddNewCalendar(2, L"Two shifts", false);
    // Two shifts of eight hours with the half hour of the handover between them: the editor's
    // rows (and the editing commands) refuse a shift that starts where the one before it ends,
    // so a sample that someone types in again must leave a gap.
    for (int day = DataCalendar::Monday; day <= DataCalendar::Friday; ++day) {
        Shift(set, 2, day, 6, 14);
        Shift(set, 2, day, At(14, 30), At(22, 30));
    }
    Free(set, 2, Date(2026, 12, 24), Date(2026, 12, 26));
    Worked(set, 2, Date(2026, 11, 28), 6, 14);

    set.AddNewCalendar(3, L"Night", false);
    // A weekday with both holds the morning first, so that its lines are in order.
    for (int day = DataCalendar::Monday; day <= DataCalendar::Friday; ++day) {
        Shift(set, 3, day, 0, 6);
    }
    for (int day = DataCalendar::Sunday; day <= DataCalendar::Thursday; ++day) {
        Shift(set, 3, day, 22, 24);
    }
    Free(set, 3, Date(2026, 12, 24), Date(2026, 12, 24));
    Free(set, 3, Date(2026, 12, 31), Date(2026, 12, 31));
    set.SetCurrentCalendar(1);
}

}  // namespace workcal

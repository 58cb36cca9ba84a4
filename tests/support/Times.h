// Shorthands for times of day and shifts in tests.
#pragma once

#include "model/MultiWorkShift.h"
#include "model/WorkShift.h"
#include "platform/OleDateTime.h"
#include "support/Printers.h"

namespace workcal {

// Builds times of day and shifts for tests, the whole-hour form of Shift going through At and then
// the form that takes two times.
inline COleDateTime At(int hour, int minute = 0, int second = 0) {
    COleDateTime t;
    t.SetTime(hour, minute, second);
    return t;
}

inline COleDateTime NullTime() {
    COleDateTime t;
    t.SetStatus(COleDateTime::null);
    return t;
}

inline CWorkShift Shift(COleDateTime start, COleDateTime end) {
    CWorkShift s;
    s.SetStart(start);
    s.SetEnd(end);
    return s;
}

inline CWorkShift Shift(int fromHour, int toHour) {
    // An end of 24 wraps to 0, so Shift(16, 24) ends at 00:00.
    return Shift(At(fromHour), At(toHour % 24));
}

}  // namespace workcal

// Taking part of a date's working time out: what remains of its shifts when some times of the
// date are no longer worked (a holiday from 12:30 on, a works meeting from 14:00 to 16:00).
#pragma once

#include <utility>
#include <vector>

#include "model/MultiWorkShift.h"
#include "service/Calendar.h"

namespace workcal {

// A stretch of a date's wall-clock times: seconds from its 00:00, [from, to), 0 <= from < to
// <= 86400 (86400 is 24:00).
using DayTimes = std::pair<int, int>;

// The shifts that remain of `shifts` (a date's list) when the times `taken` are taken out: the
// seconds of the date that the shifts cover (counted once; a shift that ends before it starts
// covers none, one that ends at midnight runs to 24:00), less `taken`, as a list of shifts in
// order, each starting after the one before it ends (24:00 written as midnight). `changed`
// tells whether anything was taken out; an empty list means no work is left.
struct ShiftsLeft {
    CMultiWorkShift shifts;
    bool changed = false;
};
ShiftsLeft ShiftsWithout(const CMultiWorkShift& shifts, const std::vector<DayTimes>& taken);

// The list that calendar `id` works on `date` (at 00:00): its exception's, else its weekday's.
// Empty for an id that names no calendar.
CMultiWorkShift ShiftsOfDate(const CCalendar& set, int id, const COleDateTime& date);

}  // namespace workcal

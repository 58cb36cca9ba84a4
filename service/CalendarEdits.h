// Edits that replace what a calendar holds, for hosts that script calendars (the command line,
// the holiday import). The set's own SetCalendarShift and SetCalendarException only ever add to
// a list: an exception with equal times leaves a date's shifts as they are, so it cannot make a
// worked date non-working. These give a weekday or a date exactly the list asked for.
#pragma once

#include "model/MultiWorkShift.h"
#include "service/Calendar.h"

namespace workcal {

// Gives weekday `day` of calendar `id` exactly `shifts`, in their order (an empty list: the
// weekday is not worked). Does nothing for an id that names no calendar or a weekday outside
// 1..7.
void ReplaceCalendarShifts(CCalendar& set, int id, DataCalendar::WeekDay day,
                           const CMultiWorkShift& shifts);

// Gives every date from `fromDate` to `toDate` (dates at 00:00, stepping whole days) an exception
// entry holding exactly `shifts`: an empty list makes the dates non-working, also those that had
// shifts of their own. Returns how many of the dates had an exception entry with shifts before.
// Does nothing (and returns 0) for an id that names no calendar, or dates that are not valid or
// lie outside the platform's range.
int ReplaceCalendarExceptions(CCalendar& set, int id, COleDateTime fromDate, COleDateTime toDate,
                              const CMultiWorkShift& shifts);

// Gives every date from `fromDate` to `toDate` back to the weekly pattern of its weekday.
// Returns how many of the dates had an exception entry.
int RemoveCalendarExceptions(CCalendar& set, int id, COleDateTime fromDate, COleDateTime toDate);

}  // namespace workcal

// Changes to one calendar's stored rows that the set's save never makes: it never rewrites a
// stored name and keeps every row of a calendar that is no longer in the set (as the editor's
// OK must). Hosts that rename or delete calendars on purpose (the command line) use these, in a
// transaction of their own.
#pragma once

#include "platform/String.h"
#include "platform/dao/DaoDatabase.h"

namespace workcal {

// Rewrites the name in calendar `id`'s CalendarSummary row (each of its rows, should the table
// hold duplicates). Returns the number of rows rewritten, or -1 when they could not be read (the
// recordset has shown why). A write that fails throws CDaoException*.
int RenameStoredCalendar(CDaoDatabase& database, int id, const CString& name);

// Removes every row of calendar `id` from the three tables: its exception ranges, its weekday
// rows and its CalendarSummary row; and its row in CalendarTimeZone, where there is that table.
// Returns the number of rows removed, or -1 when a table could not be read (the recordset has shown
// why). A delete that fails throws CDaoException*.
int DeleteStoredCalendar(CDaoDatabase& database, int id);

}  // namespace workcal

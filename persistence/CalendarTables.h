// The calendar tables as a schema: for hosts and tests that make a new project database.
// The library's load and save never create or alter tables.
#pragma once

#include <vector>

#include "platform/String.h"
#include "platform/dao/DaoDatabase.h"

namespace workcal {

// CalendarSummary, CalendarWorkingTimeSummary, CalendarExceptionSummary.
const std::vector<CString>& CalendarTableNames();

// Creates the three tables and their indexes in one transaction: CalendarID is unique in
// CalendarSummary, CalendarID and DayOfWeek together in CalendarWorkingTimeSummary, and the
// exception rows are indexed by CalendarID. False when the database is not open; an engine error (a
// table that is there already, say) throws CDaoException* and leaves the database as it was.
bool CreateCalendarTables(CDaoDatabase& database);

// Creates those of the three tables that the database lacks, with their indexes, in one
// transaction, and returns their names (none when all are there). The tables that are there are
// left as they are. An engine error throws CDaoException* and leaves the database as it was.
std::vector<CString> CreateMissingCalendarTables(CDaoDatabase& database);

// True when all three tables are there.
bool CalendarTablesExist(CDaoDatabase& database);

// Those of the three tables that are there, in the order of CalendarTableNames.
std::vector<CString> ExistingCalendarTables(CDaoDatabase& database);

}  // namespace workcal

// Change notices of a project database: the table CalendarRevision and the triggers that keep
// it, so that programs sharing the database learn what others commit.
//
// CalendarRevision holds a row per calendar id that was ever changed: `CalendarID`, `Revision`
// (rises with every committed change of the calendar's rows in any calendar table) and `Deleted`
// (true while the id has no CalendarSummary row). It is an addition of our own: the three
// calendar tables keep their columns, and a database without it works as before (no notices).
//
// The triggers are the database's own, so they count every writer, this program, older ones
// and other hosts alike, and nothing a writer rolls back:
//   - PostgreSQL: deferred constraint triggers run at commit. Each calendar whose rows the
//     transaction changed gets its revision raised once (so a revision counts the commits that
//     changed the calendar; work rolled back to a savepoint counts nothing), and the committing
//     transaction sends NOTIFY on the project's channel (NoticeChannelQuery): the changed ids,
//     in decimal, separated by commas, in notices of at most about 1,000 bytes (the server's limit
//     is 8,000). Notices are delivered at commit, never for a rollback; one transaction sends
//     one notice unless it changed more calendars than one notice holds.
//   - SQLite: a trigger per row raises the revision of the row's calendar, so a revision rises
//     by at least one per commit that changed the calendar (by one per row changed). A reader
//     learns that another connection committed from PRAGMA data_version, and what from the
//     revisions.
// An UPDATE that leaves a row as it was raises nothing.
//
// The tables covered are the three calendar tables and, where the database has it, the table of
// calendar time zones (CalendarTimeZone: CalendarID, TimeZone). A table added later is covered by
// adding it to WatchedCalendarTables() (its name and columns) and calling AddChangeNotices once
// the table is made (init --add-missing does after it made missing tables): it makes the
// triggers anew on every covered table there is.
#pragma once

#include <string>
#include <vector>

#include "platform/String.h"
#include "platform/dao/DaoDatabase.h"

namespace workcal {

inline constexpr wchar_t kCalendarRevisionTable[] = L"CalendarRevision";

// A table whose rows belong to calendars (by CalendarID), with its columns.
struct WatchedCalendarTable {
    CString name;
    std::vector<CString> columns;
};
// The tables whose changes raise a calendar's revision, where the database has them.
const std::vector<WatchedCalendarTable>& WatchedCalendarTables();

// True when the database has the revision table.
bool ChangeNoticesExist(CDaoDatabase& database);

// In one transaction: creates the revision table when the database lacks it (with a row of
// revision 0 for each calendar id the tables hold), and makes the triggers anew on every watched
// table the database has. True when it created the table; false, doing nothing, when the
// database lacks one of the three calendar tables. An engine error throws CDaoException* and
// leaves the database as it was.
bool AddChangeNotices(CDaoDatabase& database);

// PostgreSQL: a query of no parameters whose one row holds the name of the project's notice
// channel: "workcal_" and the first 16 hexadecimal digits of the MD5 of "workcal:" followed by
// the name of the schema that holds CalendarRevision (the current schema while there is none),
// the same digits that key the project's write lock.
const char* NoticeChannelQuery();

}  // namespace workcal

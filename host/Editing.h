// What the commands that change calendars or exchange files share: the period options, text
// from files made safe for a terminal, and the one save of a command, all or nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/Options.h"
#include "host/Session.h"
#include "model/MultiWorkShift.h"
#include "platform/OleDateTime.h"
#include "service/Calendar.h"

namespace workcal {

// A moment as the commands take it: ParseIsoMoment's, and 9999-12-31T24:00, the end of the range
// of dates, as the last second a moment can name (9999-12-31T23:59:59; nothing lies beyond it).
std::optional<COleDateTime> ParseMomentArgument(const std::string& text);

// The value of --NAME as a moment (2026-03-02, 2026-03-02T08:00, ...); a usage error when it is
// missing or is not one.
COleDateTime MomentOption(const Options& options, const std::string& name);
// The value of --NAME as a date (2026-03-02, nothing after it).
COleDateTime DateOption(const Options& options, const std::string& name);
// --from and --to as dates, --to not before --from.
void DatePeriod(const Options& options, COleDateTime& from, COleDateTime& to);

// "08:00-12:00,13:00-17:00" as the rows of the editor's form, each shift as written (24:00 is
// the end of the day), or "off" for none; checked as the editor checks its rows
// (CMultiWorkShift::IsValid: a usage error with its line messages), at most five (the tables
// keep five a day).
CMultiWorkShift ShiftsArgument(const std::string& what, const std::string& text);

// The weekdays a --day names: "mon" (or "monday", any letter case) or a range "mon-fri".
std::vector<DataCalendar::WeekDay> WeekdaysArgument(const std::string& text);

// Checks a name (UTF-8, as given) for a new or renamed calendar as the New Calendar dialog does,
// and returns it: "You must enter a name." when it is empty, CalendarNameProblem's sentence
// when it is too long, holds a character a person cannot see truly or is no UTF-8 (all three
// bad usage), "The name you entered is not unique." when another calendar than `renamed` has
// exactly this name (letter case counts, blanks too).
CString CheckCalendarName(CCalendar& set, const std::string& name, int renamed = -1);

// "calendar 7 "Night"", for messages.
std::string CalendarText(CCalendar& set, int id);

// Whether a save may remove the stored rows that the load could not read, which it cannot write
// back (--drop-unreadable gives `drop`; every command that saves the set takes it).
enum class UnreadableRows { keep, drop };
inline constexpr const char* kDropUnreadableOption = "drop-unreadable";
UnreadableRows UnreadableRowsOption(const Options& options);

// Writes the whole set with the library's save, every change or none (SavePolicy::allOrNothing):
// a failing write, or a calendar someone else changed meanwhile, rolls it all back. Fails with
// the outcome's one sentence otherwise ("DB: nothing was saved: the database is read-only"); a
// COMMIT the server did not confirm is told as stored or not once the library found out, and
// as "may have been stored" when it could not.
// Before it saves: when the save would remove stored rows that could not be read
// (CFacilityCalendar::GetRowsTheNextSaveRemoves), it saves nothing and fails listing them, with
// the way on, unless `unreadable` is `drop`. Returns the rows the save removed.
std::vector<CFacilityCalendar::LoadNote> SaveAtomically(CDaoDatabase& database,
                                                        CFacilityCalendar& set,
                                                        const std::string& db,
                                                        UnreadableRows unreadable);

// The rows, one a line: "  calendar 1 "Standard": ROW: REASON\n".
std::string UnreadableRowLines(CCalendar& set,
                               const std::vector<CFacilityCalendar::LoadNote>& rows);
// "1 stored row that could not be read" / "2 stored rows ...".
std::string UnreadableRowCount(size_t count);
// After the command's own confirmation: which rows its save removed (nothing when none).
void PrintRemovedRows(CCalendar& set, const std::vector<CFacilityCalendar::LoadNote>& removed);
// For a command that saves nothing (--dry-run): which rows its save would remove.
void PrintRowsTheSaveWouldRemove(CFacilityCalendar& set, UnreadableRows unreadable);

// Runs `write`, which changes rows the set's save leaves alone and returns how many (negative
// when it could not), inside one write transaction. Rolls back and fails with "DB: nothing was
// `done`: ..." when it throws, returns a negative count or the library reported a message;
// commits and returns the count otherwise.
int WriteStoredRows(CDaoDatabase& database, const std::string& db, const std::string& done,
                    const std::function<int()>& write);

}  // namespace workcal

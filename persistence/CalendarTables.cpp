/*
 * Creates the calendar tables with their indexes and tells which of them a database has. Schema
 * holds the statements for both creators: CreateCalendarTables runs them all, while
 * CreateMissingCalendarTables looks for absent tables and lets Makes pick their statements by
 * text. Each creator works in one write transaction, so a failure leaves no table half made.
 */
#include "persistence/CalendarTables.h"

#include <algorithm>
#include <string>

#include "service/Calendar.h"

namespace workcal {

namespace {

// The statements that make the three tables and their indexes on this database's engine.
std::vector<CString> Schema(CDaoDatabase& database) {
    const auto column = [&](const wchar_t* name, DaoColumnType type, int size = 0) {
        return database.ColumnDefinition(name, type, size);
    };
    CString shifts;
    // Each pair begins with a comma, so the text can follow the Working column directly: ",
    // FromTime1 ..., ToTime1 ..., FromTime2 ...". The change triggers on SQLite name these columns
    // too, so ShiftColumns in CalendarRevisions.cpp must build the same names.
    for (int n = 1; n <= CCalendar::kWorkShiftBoxes; ++n) {
        const CString digit = CStringFromUtf8(std::to_string(n));
        shifts += L", " + column(CString(L"FromTime") + digit, DaoColumnType::DateTime) + L", " +
                  column(CString(L"ToTime") + digit, DaoColumnType::DateTime);
    }
    // The statements run in list order, so each table must come before its indexes. Makes relies
    // on their wording: a space has to follow the table name.
    return {
        L"CREATE TABLE CalendarSummary (" + column(L"CalendarID", DaoColumnType::Long) + L", " +
            column(L"CalendarName", DaoColumnType::Text, 255) + L")",
        L"CREATE TABLE CalendarWorkingTimeSummary (" + column(L"CalendarID", DaoColumnType::Long) +
            L", " + column(L"DayOfWeek", DaoColumnType::Long) + L", " +
            column(L"Working", DaoColumnType::YesNo) + shifts + L")",
        L"CREATE TABLE CalendarExceptionSummary (" + column(L"CalendarID", DaoColumnType::Long) +
            L", " + column(L"FromDate", DaoColumnType::DateTime) + L", " +
            column(L"ToDate", DaoColumnType::DateTime) + L", " +
            column(L"Working", DaoColumnType::YesNo) + shifts + L")",
        // The keys the library expects: one row per calendar, one per calendar and weekday.
        L"CREATE UNIQUE INDEX CalendarSummary_CalendarID ON CalendarSummary (CalendarID)",
        L"CREATE UNIQUE INDEX CalendarWorkingTimeSummary_CalendarID_DayOfWeek ON "
        L"CalendarWorkingTimeSummary (CalendarID, DayOfWeek)",
        L"CREATE INDEX CalendarExceptionSummary_CalendarID ON CalendarExceptionSummary "
        L"(CalendarID)",
    };
}

}  // namespace

const std::vector<CString>& CalendarTableNames() {
    // These names must be spelled as in Schema, since Makes searches its statements for them.
    static const std::vector<CString> names = {L"CalendarSummary", L"CalendarWorkingTimeSummary",
                                               L"CalendarExceptionSummary"};
    return names;
}

namespace {

// True when `statement` of the schema makes `table` or one of its indexes.
bool Makes(const CString& statement, const CString& table) {
    const std::string text = Utf8FromCString(statement);
    const std::string name = Utf8FromCString(table);
    // Searching backwards from position 0 tests the start of the text only. The closing space
    // rejects longer names: for CalendarSummary, " ON CalendarSummary (" matches, but the index
    // name CalendarSummary_CalendarID does not.
    return text.rfind("CREATE TABLE " + name + " ", 0) == 0 ||
           text.find(" ON " + name + " ") != std::string::npos;
}

// Runs the statements of the schema that make the tables `tables`, in one transaction.
void MakeTables(CDaoDatabase& database, const std::vector<CString>& tables) {
    database.BeginTrans(DaoTransaction::write);
    try {
        for (const CString& statement : Schema(database)) {
            for (const CString& table : tables) {
                if (Makes(statement, table)) {
                    database.Execute(statement);
                    break;
                }
            }
        }
        // The commit stands inside the try, so an error it throws also leads to the rollback and
        // reaches the caller.
        database.CommitTrans();
    } catch (...) {
        database.Rollback();
        throw;
    }
}

}  // namespace

std::vector<CString> CreateMissingCalendarTables(CDaoDatabase& database) {
    std::vector<CString> missing;
    if (!database.IsOpen()) {
        // An empty result therefore means that no table was missing or that the database is not
        // open.
        return missing;
    }
    const std::vector<CString> existing = ExistingCalendarTables(database);
    for (const CString& table : CalendarTableNames()) {
        if (std::find(existing.begin(), existing.end(), table) == existing.end()) {
            missing.push_back(table);
        }
    }
    if (!missing.empty()) {
        MakeTables(database, missing);
    }
    return missing;
}

bool CreateCalendarTables(CDaoDatabase& database) {
    if (!database.IsOpen()) {
        return false;
    }
    database.BeginTrans(DaoTransaction::write);
    try {
        // Nothing is checked beforehand: a table that exists already makes its CREATE TABLE fail,
        // which undoes the whole transaction and throws.
        for (const CString& statement : Schema(database)) {
            database.Execute(statement);
        }
        database.CommitTrans();
    } catch (...) {
        database.Rollback();
        throw;
    }
    return true;
}

std::vector<CString> ExistingCalendarTables(CDaoDatabase& database) {
    std::vector<CString> existing;
    if (!database.IsOpen()) {
        return existing;
    }
    for (const CString& table : CalendarTableNames()) {
        if (database.TableExists(table)) {
            existing.push_back(table);
        }
    }
    return existing;
}

bool CalendarTablesExist(CDaoDatabase& database) {
    // Comparing the sizes is enough, because the existing names are picked from the same list: two
    // of three gives false, as does a closed database with none.
    return ExistingCalendarTables(database).size() == CalendarTableNames().size();
}

}  // namespace workcal

#include "persistence/CalendarTables.h"

#include <string>

#include "platform/dao/Engine.h"

namespace {

std::string ShiftColumns(const char* timeType) {
    std::string columns;
    for (int n = 1; n <= 5; ++n) {
        columns += ", FromTime" + std::to_string(n) + " " + timeType + ", ToTime" +
                   std::to_string(n) + " " + timeType;
    }
    return columns;
}

std::vector<std::string> Schema(dao::Dialect dialect) {
    const bool sqlite = dialect == dao::Dialect::Sqlite;
    // SQLite keeps Date/Time as ISO text and Yes/No as 0/1; a name over 255 characters is
    // refused on both engines.
    const char* integer = sqlite ? "INTEGER" : "integer";
    const char* boolean = sqlite ? "INTEGER" : "boolean";
    const char* datetime = sqlite ? "TEXT" : "timestamp";
    const std::string name = sqlite ? "TEXT CHECK (length(CalendarName) <= 255)" : "varchar(255)";
    return {
        std::string("CREATE TABLE CalendarSummary (CalendarID ") + integer + ", CalendarName " +
            name + ")",
        std::string("CREATE TABLE CalendarWorkingTimeSummary (CalendarID ") + integer +
            ", DayOfWeek " + integer + ", Working " + boolean + ShiftColumns(datetime) + ")",
        std::string("CREATE TABLE CalendarExceptionSummary (CalendarID ") + integer +
            ", FromDate " + datetime + ", ToDate " + datetime + ", Working " + boolean +
            ShiftColumns(datetime) + ")",
        "CREATE INDEX CalendarSummary_CalendarID ON CalendarSummary (CalendarID)",
        "CREATE INDEX CalendarWorkingTimeSummary_CalendarID_DayOfWeek ON "
        "CalendarWorkingTimeSummary (CalendarID, DayOfWeek)",
        "CREATE INDEX CalendarExceptionSummary_CalendarID ON CalendarExceptionSummary "
        "(CalendarID)",
    };
}

bool TableExists(CDaoDatabase& database, const CString& table) {
    const std::string name = Utf8FromCString(table);
    const dao::ResultSet rows =
        database.GetDialect() == dao::Dialect::Sqlite
            ? database.Run(
                  "SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                  "lower(name) = lower(?1)",
                  {dao::Value::Text(name)})
            : database.Run("SELECT 1 WHERE to_regclass(CAST($1 AS text)) IS NOT NULL",
                           {dao::Value::Text(name)});
    return !rows.rows.empty();
}

}  // namespace

const std::vector<CString>& CalendarTableNames() {
    static const std::vector<CString> names = {L"CalendarSummary", L"CalendarWorkingTimeSummary",
                                               L"CalendarExceptionSummary"};
    return names;
}

bool CreateCalendarTables(CDaoDatabase& database) {
    if (!database.IsOpen()) {
        return false;
    }
    database.BeginTrans(DaoTransaction::write);
    try {
        for (const std::string& statement : Schema(database.GetDialect())) {
            database.Run(statement, {});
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
        if (TableExists(database, table)) {
            existing.push_back(table);
        }
    }
    return existing;
}

bool CalendarTablesExist(CDaoDatabase& database) {
    return ExistingCalendarTables(database).size() == CalendarTableNames().size();
}

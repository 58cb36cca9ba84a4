// A project database with the calendar tables, on each engine, and helpers that write rows the
// way another program would (plain SQL) and read a table back as text.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "persistence/CalendarTables.h"
#include "persistence/FacilityCalendar.h"
#include "support/MessageBoxRecorder.h"
#include "support/TestDatabase.h"
#include "support/Times.h"

namespace workcal {

using TableRows = std::vector<std::vector<std::string>>;

class CalendarTables : public BothEngines {
protected:
    void SetUp() override {
        BothEngines::SetUp();
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(CreateCalendarTables(Db()));
    }

    // Leaves the tables as a database made by another program may have them: without the keys
    // that allow one calendar row, and one weekday row per calendar and weekday.
    void DropCalendarKeys() {
        Database().Exec("DROP INDEX CalendarSummary_CalendarID");
        Database().Exec("DROP INDEX CalendarWorkingTimeSummary_CalendarID_DayOfWeek");
    }

    // A fault in one write that recurs whenever the save writes it, as a value the engine
    // refuses does: the hook fails the nth statement that starts with `prefix` in each attempt
    // of a save (each begins with BEGIN). Where an attempt sends its writes together
    // (PostgreSQL's first), the joined statement carries the faulty write, so the first one of
    // that kind fails there.
    CDaoDatabase::StatementHook RecurringFault(const std::string& prefix, int nth,
                                               const std::string& text = "injected failure") {
        struct Count {
            int attempts = 0;
            int seen = 0;
        };
        auto count = std::make_shared<Count>();
        const bool together = !Database().IsSqlite();
        return [=](const std::string& sql) {
            if (sql.rfind("BEGIN", 0) == 0) {
                ++count->attempts;
                count->seen = 0;
            }
            if (sql.rfind(prefix, 0) == 0 &&
                ++count->seen == (together && count->attempts == 1 ? 1 : nth)) {
                ThrowDaoException("test", text);
            }
        };
    }

    std::string Bool(bool b) {
        return Database().IsSqlite() ? (b ? "1" : "0") : (b ? "true" : "false");
    }
    // "hh:mm" -> the stored time of day; "" -> NULL.
    static std::string Time(const std::string& hhmm) {
        return hhmm.empty() ? "NULL" : "'1899-12-30 " + hhmm + ":00'";
    }
    static std::string Date(const std::string& yyyymmdd) { return "'" + yyyymmdd + " 00:00:00'"; }

    void AddCalendar(int id, const std::string& name) {
        Database().Exec("INSERT INTO CalendarSummary (CalendarID, CalendarName) VALUES (" +
                        std::to_string(id) + ", '" + name + "')");
    }
    // Slots as "hh:mm-hh:mm", "-" for an empty slot.
    void AddWeekday(int id, int day, bool working, const std::vector<std::string>& slots) {
        Database().Exec("INSERT INTO CalendarWorkingTimeSummary (CalendarID, DayOfWeek, Working" +
                        SlotColumns(slots.size()) + ") VALUES (" + std::to_string(id) + ", " +
                        std::to_string(day) + ", " + Bool(working) + SlotValues(slots) + ")");
    }
    void AddException(int id, const std::string& from, const std::string& to, bool working,
                      const std::vector<std::string>& slots) {
        Database().Exec(
            "INSERT INTO CalendarExceptionSummary (CalendarID, FromDate, ToDate, "
            "Working" +
            SlotColumns(slots.size()) + ") VALUES (" + std::to_string(id) + ", " + Date(from) +
            ", " + Date(to) + ", " + Bool(working) + SlotValues(slots) + ")");
    }

    // The weekly rows as (CalendarID, DayOfWeek, Working, FromTime1..ToTime5), sorted.
    TableRows WeekRows() {
        return Database().Rows(
            "SELECT CalendarID, DayOfWeek, Working, FromTime1, ToTime1, FromTime2, ToTime2, "
            "FromTime3, ToTime3, FromTime4, ToTime4, FromTime5, ToTime5 FROM "
            "CalendarWorkingTimeSummary ORDER BY CalendarID, DayOfWeek");
    }
    TableRows ExceptionRows() {
        return Database().Rows(
            "SELECT CalendarID, FromDate, ToDate, Working, FromTime1, ToTime1, FromTime2, "
            "ToTime2, FromTime3, ToTime3, FromTime4, ToTime4, FromTime5, ToTime5 FROM "
            "CalendarExceptionSummary ORDER BY CalendarID, FromDate");
    }
    TableRows CalendarRows() {
        return Database().Rows(
            "SELECT CalendarID, CalendarName FROM CalendarSummary ORDER BY CalendarID");
    }
    // Every table, for "nothing changed" checks.
    std::vector<TableRows> AllRows() { return {CalendarRows(), WeekRows(), ExceptionRows()}; }

    MessageBoxRecorder m_messages;

private:
    static std::string SlotColumns(size_t n) {
        std::string columns;
        for (size_t i = 1; i <= n; ++i) {
            columns += ", FromTime" + std::to_string(i) + ", ToTime" + std::to_string(i);
        }
        return columns;
    }
    static std::string SlotValues(const std::vector<std::string>& slots) {
        std::string values;
        for (const std::string& slot : slots) {
            const size_t dash = slot.find('-');
            values += ", " + Time(slot.substr(0, dash)) + ", " + Time(slot.substr(dash + 1));
        }
        return values;
    }
};

// "hh:mm" of a time of day.
inline std::string HhMm(const COleDateTime& t) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", t.GetHour(), t.GetMinute());
    return text;
}

// The weekly list of a calendar's weekday as "hh:mm-hh:mm" texts.
inline std::vector<std::string> ShiftsOf(CCalendar& set, int id, int day) {
    Array<COleDateTime> starts;
    Array<COleDateTime> ends;
    set.GetCalendarShifts(id, static_cast<DataCalendar::WeekDay>(day), starts, ends);
    std::vector<std::string> shifts;
    for (int i = 0; i < starts.GetCount(); ++i) {
        shifts.push_back(HhMm(starts[i]) + "-" + HhMm(ends[i]));
    }
    return shifts;
}

}  // namespace workcal

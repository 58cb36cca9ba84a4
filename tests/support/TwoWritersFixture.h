// Two programs on one project database, on each engine: calendars One and Two (Mondays
// 08:00-12:00), and two sets loaded from it over connections of their own, "mine" and
// "theirs", so that a test can change and save them in any order.
#pragma once

#include <memory>
#include <string>

#include "support/CalendarTablesFixture.h"

namespace workcal {

class TwoWriters : public CalendarTables {
protected:
    void SetUp() override {
        CalendarTables::SetUp();
        if (IsSkipped()) {
            return;
        }
        AddCalendar(1, "One");
        AddCalendar(2, "Two");
        AddWeekday(1, 2, true, {"08:00-12:00"});
        AddWeekday(2, 2, true, {"08:00-12:00"});
        m_otherDb = Database().Connect();
        m_mine = std::make_unique<CFacilityCalendar>(&Db());
        m_theirs = std::make_unique<CFacilityCalendar>(m_otherDb.get());
        m_mine->LoadCalendars();
        m_theirs->LoadCalendars();
    }
    // Calendar `id` of `set` works Mondays from `from` to `to` o'clock only.
    static void SetMonday(CCalendar& set, int id, int from, int to) {
        set.Calendar(id).GetDay(1).Shifts().RemoveAll();
        set.SetCalendarShift(id, DataCalendar::WeekDay(2), At(from), At(to));
    }
    // The message of a save that refused calendar `name` as changed by someone else.
    static std::string Conflict(const std::string& name) {
        return "Calendar \"" + name +
               "\" was changed by someone else; your changes to it were not saved";
    }

    std::unique_ptr<CDaoDatabase> m_otherDb;
    std::unique_ptr<CFacilityCalendar> m_mine;
    std::unique_ptr<CFacilityCalendar> m_theirs;
};

}  // namespace workcal

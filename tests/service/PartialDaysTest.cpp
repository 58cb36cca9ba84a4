// What remains of a date's shifts when some of its times are taken out (service/PartialDays.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/PartialDays.h"
#include "support/Times.h"

namespace workcal {

namespace {

// Checks which shifts of a date remain once stretches of the day are taken out, and which shifts a
// date has to begin with. The table test writes shifts as text: ListOf parses them into a shift
// list, ShiftsWithout cuts the taken times, and TextOf turns the result back into text to compare.
// Taken times are given through H in seconds from midnight, so H(12, 30) is 45000 and H(24) is
// 86400, the end of the day. The second test asks a calendar set for a date's list before and
// after an exception is stored.
constexpr int H(int hours, int minutes = 0) {
    return hours * 3600 + minutes * 60;
}

// "08:00-12:00,13:00-17:00" as a list; "" for none; "24:00" ends the day.
CMultiWorkShift ListOf(const std::string& text) {
    CMultiWorkShift list;
    for (size_t pos = 0; pos < text.size();) {
        const size_t comma = text.find(',', pos);
        const std::string shift =
            text.substr(pos, comma == std::string::npos ? comma : comma - pos);
        const int h1 = std::stoi(shift.substr(0, 2));
        const int m1 = std::stoi(shift.substr(3, 2));
        const int h2 = std::stoi(shift.substr(6, 2));
        const int m2 = std::stoi(shift.substr(9, 2));
        // An end of 24:00 is stored as 00:00, since 24 % 24 is 0; TextOf reverses this.
        list.Add(At(h1, m1), At(h2 % 24, m2));
        pos = comma == std::string::npos ? text.size() : comma + 1;
    }
    return list;
}

std::string TextOf(const CMultiWorkShift& list) {
    std::string text;
    for (int i = 0; i < list.Number(); ++i) {
        char shift[16];
        const COleDateTime a = list.StartAt(i);
        const COleDateTime b = list.EndAt(i);
        // Only an end at midnight is shown as 24; a start at midnight stays 00:00.
        const int endHour = b.GetHour() == 0 && b.GetMinute() == 0 ? 24 : b.GetHour();
        std::snprintf(shift, sizeof shift, "%s%02d:%02d-%02d:%02d", i > 0 ? "," : "", a.GetHour(),
                      a.GetMinute(), endHour, b.GetMinute());
        text += shift;
    }
    return text;
}

TEST(PartialDays, TheShiftsThatRemainOfADate) {
    struct Case {
        const char* name;
        const char* shifts;
        std::vector<DayTimes> taken;
        const char* left;
        // False when the taken times miss all work, as with 12:00-13:00 against a shift that ends
        // at 12:00: touching is not overlapping.
        bool changed;
    };
    const Case cases[] = {
        {"Christmas Eve from 12:30",
         "08:00-12:00,13:00-17:00",
         {{H(12, 30), H(24)}},
         "08:00-12:00",
         true},
        {"a meeting inside a shift",
         "08:00-12:00,13:00-17:00",
         {{H(10), H(11)}},
         "08:00-10:00,11:00-12:00,13:00-17:00",
         true},
        {"the whole day", "08:00-12:00,13:00-17:00", {{0, H(24)}}, "", true},
        {"outside working time",
         "08:00-12:00",
         {{H(12), H(13)}, {H(18), H(20)}},
         "08:00-12:00",
         false},
        {"the end of a shift to midnight", "22:00-24:00", {{H(23), H(24)}}, "22:00-23:00", true},
        {"the start of the day",
         "00:00-06:00,22:00-24:00",
         {{0, H(2)}},
         "02:00-06:00,22:00-24:00",
         true},
        {"two stretches",
         "06:00-22:00",
         {{H(8), H(9)}, {H(12), H(13)}},
         "06:00-08:00,09:00-12:00,13:00-22:00",
         true},
        {"overlapping stored shifts are counted once",
         "08:00-12:00,10:00-14:00",
         {{H(13), H(24)}},
         "08:00-13:00",
         true},
        {"no shifts", "", {{H(8), H(9)}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShiftsLeft left = ShiftsWithout(ListOf(c.shifts), c.taken);
        EXPECT_EQ(TextOf(left.shifts), c.left);
        EXPECT_EQ(left.changed, c.changed);
        CString message;
        // `left` is const, so the validity check gets a copy it may modify.
        CMultiWorkShift rows = left.shifts;
        EXPECT_TRUE(rows.IsValid(message)) << Utf8FromCString(message);
    }
}

TEST(PartialDays, ADatesListIsItsExceptionsElseItsWeekdays) {
    CCalendar set;
    set.AddNewCalendar(1, L"Office", false);
    set.SetCalendarShift(1, DataCalendar::Thursday, At(8), At(12));
    const COleDateTime christmasEve(2026, 12, 24, 0, 0, 0);  // a Thursday
    EXPECT_EQ(TextOf(ShiftsOfDate(set, 1, christmasEve)), "08:00-12:00");
    // The exception lies inside the weekday's 08:00-12:00, so merging the two would still give
    // 08:00-12:00; 09:00-10:00 shows that it replaces the weekday's list.
    set.SetCalendarException(1, christmasEve, christmasEve, At(9), At(10));
    EXPECT_EQ(TextOf(ShiftsOfDate(set, 1, christmasEve)), "09:00-10:00");
    // Calendar 7 was never added to the set, and its list is expected to be empty.
    EXPECT_EQ(TextOf(ShiftsOfDate(set, 7, christmasEve)), "");
}

}  // namespace

}  // namespace workcal

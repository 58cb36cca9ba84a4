// Days of the proleptic Gregorian calendar: the calendar of ISO 8601 and of iCalendar, carried
// back before its adoption, for any year (year 0 is 1 BC). The library's dates follow it too,
// which libical's own day arithmetic does not before 1753 (it steps days by the Julian leap
// rule there), so the holiday import counts its days here.
#pragma once

namespace workcal {

namespace civil {

// Every fourth year, but of the century years only every fourth.
constexpr bool IsLeapYear(long long year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// 0 for a month outside 1..12.
constexpr int DaysInMonth(long long year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days from 1 January 1970 to the date (negative before it). The year is counted from March,
// so that the leap day ends it; an era is a 400-year cycle of 146097 days. Exact for any year
// whose day count fits in 64 bits.
constexpr long long DayNumber(long long year, int month, int day) {
    const long long y = year - (month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;                          // [0, 399]
    const long long mp = (month + 9) % 12;                        // [0, 11], March is 0
    const long long doy = (153 * mp + 2) / 5 + day - 1;           // [0, 365]
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;  // [0, 146096]
    return era * 146097 + doe - 719468;                           // 719468: 0000-03-01 to 1970
}

struct Fields {
    long long year;
    int month;  // 1..12
    int day;    // 1..31
};

// The date `days` after 1 January 1970: the inverse of DayNumber.
constexpr Fields FromDayNumber(long long days) {
    const long long z = days + 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;                                       // [0, 146096]
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // [0, 399]
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // [0, 365]
    const long long mp = (5 * doy + 2) / 153;                                     // [0, 11]
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);               // [1, 31]
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);                // [1, 12]
    return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// 0 is Sunday ... 6 is Saturday (1 January 1970 was a Thursday).
constexpr int Weekday(long long dayNumber) {
    const long long w = (dayNumber + 4) % 7;
    return static_cast<int>(w < 0 ? w + 7 : w);
}

}  // namespace civil

}  // namespace workcal

#include "interchange/RuleGivesDates.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "interchange/CivilDate.h"

namespace workcal {

namespace {

constexpr long long kCommonYear = 2001;  // for the lengths of months
constexpr long long kLeapYear = 2000;

std::vector<int> Values(const short* list, int capacity) {
    std::vector<int> values;
    for (int i = 0; i < capacity && list[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        values.push_back(list[i]);
    }
    return values;
}

// How many values of BYMONTHDAY or BYYEARDAY name the day, counted from the start (positive)
// or from the end (negative). libical puts a date in a set once for each value that names it,
// which BYSETPOS counts.
int Naming(const std::vector<int>& values, int fromStart, int fromEnd) {
    return static_cast<int>(std::count_if(values.begin(), values.end(),
                                          [&](int v) { return v == fromStart || v == -fromEnd; }));
}

struct Weekday {
    int day;       // 0 is Sunday
    int position;  // the nth such weekday, from the end when negative; 0: every one
};

// How many values of BYDAY name a day, the `nth` of its weekday from the start and the
// `nthFromEnd` from the end of its month or year.
int NamingWeekday(const std::vector<Weekday>& days, int weekday, int nth, int nthFromEnd) {
    return static_cast<int>(std::count_if(days.begin(), days.end(), [&](const Weekday& w) {
        return w.day == weekday &&
               (w.position == 0 || w.position == nth || w.position == -nthFromEnd);
    }));
}

// Whether a set of `size` times (a month's or year's dates, each at each time of BYHOUR,
// BYMINUTE and BYSECOND) gives one: BYSETPOS picks members by position.
bool SetGivesOne(double size, const std::vector<int>& positions) {
    if (positions.empty()) {
        return size > 0;
    }
    return std::any_of(positions.begin(), positions.end(),
                       [&](int p) { return p != 0 && static_cast<double>(std::abs(p)) <= size; });
}

struct RuleParts {
    explicit RuleParts(const icalrecurrencetype& r)
        : months(Values(r.by_month, ICAL_BY_MONTH_SIZE)),
          monthDays(Values(r.by_month_day, ICAL_BY_MONTHDAY_SIZE)),
          yearDays(Values(r.by_year_day, ICAL_BY_YEARDAY_SIZE)),
          weekNumbers(Values(r.by_week_no, ICAL_BY_WEEKNO_SIZE)),
          positions(Values(r.by_set_pos, ICAL_BY_SETPOS_SIZE)),
          hours(Values(r.by_hour, ICAL_BY_HOUR_SIZE)),
          minutes(Values(r.by_minute, ICAL_BY_MINUTE_SIZE)),
          seconds(Values(r.by_second, ICAL_BY_SECOND_SIZE)) {
        for (int code : Values(r.by_day, ICAL_BY_DAY_SIZE)) {
            const int day =
                static_cast<int>(icalrecurrencetype_day_day_of_week(static_cast<short>(code))) -
                1;  // libical counts Sunday as 1
            weekdays.push_back({day, icalrecurrencetype_day_position(static_cast<short>(code))});
        }
        for (const std::vector<int>* list : {&hours, &minutes, &seconds}) {
            timesPerDay *= static_cast<double>(std::max<size_t>(1, list->size()));
        }
    }

    // How many times BYMONTH names the month (once when there is no BYMONTH).
    int InMonths(int month) const {
        return months.empty() ? 1
                              : static_cast<int>(std::count(months.begin(), months.end(), month));
    }

    std::vector<int> months, monthDays, yearDays, weekNumbers, positions, hours, minutes, seconds;
    std::vector<Weekday> weekdays;
    double timesPerDay = 1;
};

bool MonthlyMayGiveDates(const RuleParts& parts, const icalrecurrencetype& rule,
                         const icaltimetype& dtstart) {
    if (!parts.yearDays.empty() || !parts.weekNumbers.empty()) {
        return true;  // not parts of a monthly rule; libical refuses them at once
    }
    // INTERVAL reaches only the months of the year in DTSTART's class.
    const int stride = std::gcd(std::max<int>(1, rule.interval), 12);
    for (int month = 1; month <= 12; ++month) {
        if ((month - dtstart.month) % stride != 0 || parts.InMonths(month) == 0) {
            continue;
        }
        for (const long long year : {kCommonYear, kLeapYear}) {
            const int length = civil::DaysInMonth(year, month);
            if (year == kLeapYear && month != 2) {
                continue;
            }
            for (int firstWeekday = 0; firstWeekday < 7; ++firstWeekday) {
                double dates = 0;
                for (int day = 1; day <= length; ++day) {
                    const int weekday = (firstWeekday + day - 1) % 7;
                    const int named = NamingWeekday(parts.weekdays, weekday, (day - 1) / 7 + 1,
                                                    (length - day) / 7 + 1);
                    int times = 0;
                    if (!parts.monthDays.empty()) {
                        times = Naming(parts.monthDays, day, length - day + 1) *
                                (parts.weekdays.empty() ? 1 : named);
                    } else if (!parts.weekdays.empty()) {
                        times = named;
                    } else {
                        times = day == dtstart.day ? 1 : 0;
                    }
                    dates += times * parts.InMonths(month);
                }
                if (SetGivesOne(dates * parts.timesPerDay, parts.positions)) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool YearlyMayGiveDates(const RuleParts& parts, const icaltimetype& dtstart) {
    if (!parts.weekNumbers.empty()) {
        return true;  // week numbering is left to libical
    }
    for (const long long year : {kCommonYear, kLeapYear}) {
        const int yearLength = civil::IsLeapYear(year) ? 366 : 365;
        for (int firstWeekday = 0; firstWeekday < 7; ++firstWeekday) {
            double dates = 0;
            int dayOfYear = 0;
            for (int month = 1; month <= 12; ++month) {
                const int length = civil::DaysInMonth(year, month);
                for (int day = 1; day <= length; ++day) {
                    ++dayOfYear;
                    const int weekday = (firstWeekday + dayOfYear - 1) % 7;
                    int times = parts.InMonths(month);
                    if (!parts.yearDays.empty()) {
                        times *= Naming(parts.yearDays, dayOfYear, yearLength - dayOfYear + 1);
                    }
                    if (!parts.monthDays.empty()) {
                        times *= Naming(parts.monthDays, day, length - day + 1);
                    }
                    if (!parts.weekdays.empty()) {
                        // The nth weekday counts within the month with BYMONTH, else within the
                        // year: either reading lets the day through.
                        times *= NamingWeekday(parts.weekdays, weekday, (day - 1) / 7 + 1,
                                               (length - day) / 7 + 1) +
                                 NamingWeekday(parts.weekdays, weekday, (dayOfYear - 1) / 7 + 1,
                                               (yearLength - dayOfYear) / 7 + 1);
                    } else if (parts.monthDays.empty() && parts.yearDays.empty() &&
                               (day != dtstart.day ||
                                (parts.months.empty() && month != dtstart.month))) {
                        times = 0;  // no day named: DTSTART's day (of its month without BYMONTH)
                    }
                    dates += times;
                }
            }
            if (SetGivesOne(dates * parts.timesPerDay, parts.positions)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool RuleMayGiveDates(const icalrecurrencetype& rule, const icaltimetype& dtstart) {
    if (rule.freq != ICAL_MONTHLY_RECURRENCE && rule.freq != ICAL_YEARLY_RECURRENCE) {
        return true;
    }
    const RuleParts parts(rule);
    return rule.freq == ICAL_MONTHLY_RECURRENCE ? MonthlyMayGiveDates(parts, rule, dtstart)
                                                : YearlyMayGiveDates(parts, dtstart);
}

}  // namespace workcal

#include "interchange/RuleExpansion.h"

#include <algorithm>

#include "interchange/CivilDate.h"
#include "interchange/RuleGivesDates.h"

namespace workcal {

namespace {

constexpr long long kFirstTrueYear = 1753;  // libical counts Julian days before it
constexpr long long kLastYear = 2582;       // libical's recurrences end on 31 December
constexpr double kStepsPerOccurrence = 2;
// A rule that gives dates at all gives the next within this many of its intervals (a Monday 29
// February comes round within 40 years): libical looks that far beyond the end before it stops.
constexpr long long kLongestGapYears = 40;

bool IsRealDate(const icaltimetype& t) {
    return t.day >= 1 && t.day <= civil::DaysInMonth(t.year, t.month);
}

// Whether `a` is after `b`, compared as libical compares a date with a time: a date is before
// every time of its day.
bool IsAfter(const icaltimetype& a, const icaltimetype& b) {
    const long long da = DayNumberOf(a);
    const long long db = DayNumberOf(b);
    if (da != db) {
        return da > db;
    }
    if (a.is_date || b.is_date) {
        return !a.is_date && b.is_date;
    }
    const int sa = a.hour * 3600 + a.minute * 60 + a.second;
    const int sb = b.hour * 3600 + b.minute * 60 + b.second;
    return sa > sb;
}

icaltimetype LastMomentOf(long long year, int month, int day, bool asDate) {
    icaltimetype t = asDate ? icaltime_null_date() : icaltime_null_time();
    t.year = static_cast<int>(year);
    t.month = month;
    t.day = day;
    if (!asDate) {
        t.hour = 23;
        t.minute = 59;
        t.second = 59;
    }
    return t;
}

// Whether years [from, to] and the years `shift` later have the same calendar day for day: the
// same leap years and 1 January on the same weekday.
bool SameCalendar(long long from, long long to, long long shift) {
    if ((civil::DayNumber(from + shift, 1, 1) - civil::DayNumber(from, 1, 1)) % 7 != 0) {
        return false;
    }
    for (long long y = from; y <= to; ++y) {
        if (civil::IsLeapYear(y) != civil::IsLeapYear(y + shift)) {
            return false;
        }
    }
    return true;
}

// The shift that moves years [from, to] inside kFirstTrueYear..kLastYear with the same
// calendar, the largest (so that little of libical's run on to 2582 remains). Any multiple of
// 400 years keeps the calendar, so one is found when the years are at most 430.
bool ShiftIntoTrueYears(long long from, long long to, long long& shift) {
    for (long long s = kLastYear - to; s >= kFirstTrueYear - from; --s) {
        if (SameCalendar(from, to, s)) {
            shift = s;
            return true;
        }
    }
    return false;
}

int ListSize(const short* list, int capacity) {
    int n = 0;
    while (n < capacity && list[n] != ICAL_RECURRENCE_ARRAY_MAX) {
        ++n;
    }
    return n;
}

bool IsCoarse(icalrecurrencetype_frequency freq) {
    return freq == ICAL_YEARLY_RECURRENCE || freq == ICAL_MONTHLY_RECURRENCE ||
           freq == ICAL_WEEKLY_RECURRENCE;
}

// What the work of expanding a rule depends on: the sizes of its BY lists.
struct ListSizes {
    explicit ListSizes(const icalrecurrencetype& r)
        : seconds(ListSize(r.by_second, ICAL_BY_SECOND_SIZE)),
          minutes(ListSize(r.by_minute, ICAL_BY_MINUTE_SIZE)),
          hours(ListSize(r.by_hour, ICAL_BY_HOUR_SIZE)),
          dates(ListSize(r.by_day, ICAL_BY_DAY_SIZE) +
                ListSize(r.by_month_day, ICAL_BY_MONTHDAY_SIZE) +
                ListSize(r.by_year_day, ICAL_BY_YEARDAY_SIZE) +
                ListSize(r.by_week_no, ICAL_BY_WEEKNO_SIZE) +
                ListSize(r.by_month, ICAL_BY_MONTH_SIZE) +
                ListSize(r.by_set_pos, ICAL_BY_SETPOS_SIZE)) {}
    int seconds, minutes, hours;
    int dates;  // values of the lists that name dates (BYDAY, BYMONTHDAY, ..., BYSETPOS)
};

// The steps libical takes to expand `rule` from `start` through `end` (both already shifted),
// as measured on its 3.0 code and rounded up. It checks a candidate time per step of the
// frequency (about 1.5 microseconds each), each value of a BY list of hours, minutes or seconds
// finer than the frequency a candidate of its own (a list of the frequency's own unit is walked
// whole within the next larger unit, whatever INTERVAL says); a weekly, monthly or yearly step
// builds the set of its days from the date lists first.
double StepsToExpand(const icalrecurrencetype& r, const icaltimetype& start,
                     const icaltimetype& end) {
    const ListSizes n(r);
    const double interval = std::max<int>(1, r.interval);
    auto orOne = [](int count) { return static_cast<double>(std::max(1, count)); };
    const double days = static_cast<double>(DayNumberOf(end) - DayNumberOf(start) + 1);
    double steps = 0;
    double perStep = 0;
    if (IsCoarse(r.freq)) {
        const double times = orOne(n.hours) * orOne(n.minutes) * orOne(n.seconds);
        double daysPerStep = 0;
        if (r.freq == ICAL_YEARLY_RECURRENCE) {
            steps = static_cast<double>(end.year - start.year + 1);
            perStep = 6 + 3.0 * n.dates;
            daysPerStep = 366;
        } else if (r.freq == ICAL_MONTHLY_RECURRENCE) {
            steps = static_cast<double>((end.year - start.year) * 12 + end.month - start.month + 1);
            perStep = 6 + 8.0 * n.dates;
            daysPerStep = 31;
        } else {
            steps = days / 7 + 1;
            perStep = 4 + 2.0 * n.dates;
            daysPerStep = 7;
        }
        steps /= interval;
        if (times > 1) {
            perStep += 2 * times * daysPerStep;
        }
    } else {
        double times = 1;
        if (r.freq == ICAL_DAILY_RECURRENCE) {
            steps = days / interval;
            times = orOne(n.hours) * orOne(n.minutes) * orOne(n.seconds);
        } else if (r.freq == ICAL_HOURLY_RECURRENCE) {
            steps = n.hours > 0 ? days * n.hours : days * 24 / interval;
            times = orOne(n.minutes) * orOne(n.seconds);
        } else if (r.freq == ICAL_MINUTELY_RECURRENCE) {
            steps = n.minutes > 0 ? days * 24 * n.minutes : days * 1440 / interval;
            times = orOne(n.seconds);
        } else {
            steps = n.seconds > 0 ? days * 1440 * n.seconds : days * 86400 / interval;
        }
        perStep = (2 + n.dates / 8.0) * times;
    }
    return (std::max(0.0, steps) + 1) * perStep;
}

// RuleMayGiveDates looks at each day of each kind of month or year with each date value.
double StepsToCheckSets(const icalrecurrencetype& r) {
    if (r.freq != ICAL_MONTHLY_RECURRENCE && r.freq != ICAL_YEARLY_RECURRENCE) {
        return 0;
    }
    return 16 * (1 + ListSizes(r).dates);
}

std::string TooManyYears(const RulePlan& plan) {
    return "it would be expanded from " + std::to_string(plan.start.year - plan.shift) + " to " +
           std::to_string(plan.end.year) + ", and a rule is expanded within 1753 to 2582, or " +
           "over at most " + std::to_string(kMostRuleYears) + " years";
}

}  // namespace

icaltimetype InZoneOf(const icaltimetype& t, const icaltimetype& reference) {
    if (t.is_date || t.zone == reference.zone) {
        return t;
    }
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    icaltimetype from = t;
    if (from.zone == nullptr) {
        from.zone = utc;
    }
    icaltimezone* to = reference.zone != nullptr ? const_cast<icaltimezone*>(reference.zone) : utc;
    return icaltime_convert_to_zone(from, to);
}

double ZoneWork::StepsToRead(const icaltimetype& t, const icaltimetype& reference) {
    if (t.is_date || t.zone == reference.zone) {
        return 0;
    }
    return 1 + stepsFor(t.zone, t.year) + stepsFor(reference.zone, t.year);
}

double ZoneWork::stepsFor(const icaltimezone* zone, int year) {
    if (zone == nullptr || zone == icaltimezone_get_utc_timezone()) {
        return 0;
    }
    double steps = 0;
    auto met = m_rules.find(zone);
    if (met == m_rules.end()) {
        // The first time, libical works out the zone's changes from 1970 to 2035.
        int parts = 0;
        int rules = 0;
        icalcomponent* vtimezone = icaltimezone_get_component(const_cast<icaltimezone*>(zone));
        for (icalcomponent* c = vtimezone != nullptr ? icalcomponent_get_first_component(
                                                           vtimezone, ICAL_ANY_COMPONENT)
                                                     : nullptr;
             c != nullptr; c = icalcomponent_get_next_component(vtimezone, ICAL_ANY_COMPONENT)) {
            ++parts;
            rules += icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY) != nullptr ? 1 : 0;
        }
        met = m_rules.emplace(zone, rules).first;
        steps += 10.0 * (parts + 1);
    }
    const double yearsAway = std::max(0, year - 2030) + std::max(0, 1970 - year) * 0.05;
    return steps + 0.5 * (met->second + 1) * yearsAway;
}

RulePlan PlanRule(const icalrecurrencetype& rule, const icaltimetype& dtstart,
                  const CivilDate& last, ZoneWork& zones, ImportWork& work) {
    RulePlan plan;
    plan.start = dtstart;
    plan.start.zone = nullptr;
    plan.end = LastMomentOf(last.year, last.month, last.day, plan.start.is_date != 0);
    if (!icaltime_is_null_time(rule.until)) {
        if (!work.Take(zones.StepsToRead(rule.until, dtstart))) {
            plan.expandable = false;
            plan.beyondWork = true;
            return plan;
        }
        icaltimetype until = InZoneOf(rule.until, dtstart);
        until.zone = nullptr;
        if (!IsAfter(until, plan.end)) {
            plan.end = until;
        }
    }
    if (IsAfter(plan.start, plan.end)) {
        plan.nothingToExpand = true;  // libical gives nothing, not even DTSTART
        return plan;
    }
    auto refuse = [&](const std::string& reason) {
        plan.expandable = false;
        plan.reason = reason;
        return plan;
    };
    // A year before and after, so that sets that reach into them (week numbers) stay the same.
    plan.stop = plan.end;
    if (!ShiftIntoTrueYears(plan.start.year - 1LL, plan.stop.year + 1LL, plan.shift)) {
        // A rule that ends after COUNT occurrences may end soon: it is expanded for the years
        // that always fit, and refused after that if it goes on.
        plan.stop =
            LastMomentOf(plan.start.year + kMostRuleYears - 1LL, 12, 31, plan.start.is_date != 0);
        plan.stopsEarly = true;
        if (rule.count <= 0 ||
            !ShiftIntoTrueYears(plan.start.year - 1LL, plan.stop.year + 1LL, plan.shift)) {
            return refuse(TooManyYears(plan));
        }
    }
    plan.start.year += static_cast<int>(plan.shift);
    plan.stop.year += static_cast<int>(plan.shift);
    // A weekly, monthly or yearly rule whose sets stay empty runs on in libical to 2582,
    // whatever UNTIL says: counted up to the longest gap that rules with dates have, and the
    // rest once the rule turns out to give no more than DTSTART.
    plan.scanEnd = plan.stop;
    if (IsCoarse(rule.freq)) {
        const long long gap = kLongestGapYears * std::max<int>(1, rule.interval);
        plan.scanEnd.year = static_cast<int>(std::min<long long>(kLastYear, plan.stop.year + gap));
    }
    plan.steps = StepsToCheckSets(rule) + StepsToExpand(rule, plan.start, plan.scanEnd);
    if (!RuleMayGiveDates(rule, plan.start)) {
        return refuse("its parts never meet, so it gives no date");
    }
    return plan;
}

RuleOutcome ExpandRule(const icalrecurrencetype& rule, const RulePlan& plan, ImportWork& work,
                       const std::function<bool(const icaltimetype&)>& visit, std::string& reason) {
    if (!plan.expandable) {
        reason = plan.reason;
        return plan.beyondWork ? RuleOutcome::beyondWork : RuleOutcome::refused;
    }
    if (plan.nothingToExpand) {
        return RuleOutcome::expanded;
    }
    icalrecurrencetype r = rule;
    r.until = plan.stop;
    icalrecur_iterator* it = icalrecur_iterator_new(r, plan.start);
    if (it == nullptr) {
        reason = std::string("libical cannot expand it: ") + icalerror_strerror(icalerrno);
        return RuleOutcome::refused;
    }
    RuleOutcome outcome = RuleOutcome::expanded;
    long given = 0;
    for (icaltimetype t = icalrecur_iterator_next(it); !icaltime_is_null_time(t);
         t = icalrecur_iterator_next(it)) {
        ++given;
        if (!work.Take(kStepsPerOccurrence)) {
            outcome = RuleOutcome::beyondWork;
            break;
        }
        t.year -= static_cast<int>(plan.shift);
        t.zone = nullptr;
        // A rule may name dates that do not exist (30 February): they are no occurrences.
        if (!IsRealDate(t) || IsAfter(t, plan.end)) {
            continue;
        }
        if (!visit(t)) {
            outcome = RuleOutcome::stopped;
            break;
        }
    }
    icalrecur_iterator_free(it);
    if (outcome != RuleOutcome::expanded) {
        return outcome;
    }
    const bool endedByCount = r.count > 0 && given >= r.count;
    const icaltimetype lastTrue = LastMomentOf(kLastYear, 12, 31, plan.start.is_date != 0);
    if (IsCoarse(r.freq) && given <= 1 && !endedByCount && IsAfter(lastTrue, plan.scanEnd) &&
        !work.Take(StepsToExpand(r, plan.scanEnd, lastTrue))) {
        return RuleOutcome::beyondWork;
    }
    if (plan.stopsEarly && !endedByCount) {
        reason = TooManyYears(plan);
        return RuleOutcome::refused;
    }
    return outcome;
}

}  // namespace workcal

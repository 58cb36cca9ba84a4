// The occurrences of a recurrence rule (an RRULE or EXRULE) up to the end of a period, from
// libical's expansion, kept to what libical expands right:
// - libical's recurrences end with the year 2582, and before 1582 (its ICU calendar) or 1753
//   (its own day arithmetic) it counts days by the Julian calendar. The rule is therefore
//   expanded in a stretch of years inside 1753..2582 whose calendar is the same, day for day,
//   as that of the years the rule covers (the same leap years and weekdays: a shift by a whole
//   number of years, 400 always fits), and its occurrences are shifted back. The years from
//   DTSTART to the end (the period's, or UNTIL's if earlier) must lie within 1753..2582 or
//   span at most kMostRuleYears.
// - times are read as written: the rule runs in DTSTART's own fields, its zone left out; UNTIL
//   is read in DTSTART's zone first (a time without a zone beside one with a zone counts as
//   UTC, as libical compares them).
// - the work libical will do is known before it starts (PlanRule): libical steps through every
//   candidate time of the rule's frequency and cannot be stopped midway.
#pragma once

#include <libical/ical.h>

#include <functional>
#include <map>
#include <string>

#include "interchange/CivilDate.h"
#include "interchange/HolidayImport.h"
#include "interchange/ImportWork.h"

namespace workcal {

constexpr int kMostRuleYears = 400;

// The day of a date or time by its fields (CivilDate.h's day number).
inline long long DayNumberOf(const icaltimetype& t) {
    return civil::DayNumber(t.year, t.month, t.day);
}

// The work of reading times in another zone (InZoneOf). libical works a zone's changes out
// year by year from 1970 and keeps them only to about 2035: a time far from those years costs
// in proportion to the years and to the zone's rules (8 milliseconds for a time of 9999 in
// Europe/Berlin), every time.
class ZoneWork {
public:
    // The steps of InZoneOf(t, reference); 0 when it leaves `t` as it is.
    double StepsToRead(const icaltimetype& t, const icaltimetype& reference);

private:
    double stepsFor(const icaltimezone* zone, int year);
    std::map<const icaltimezone*, int> m_rules;  // the zones met, and their rules
};

// How a rule will be expanded, and the work it takes before its occurrences: made for every
// rule of a file before any is expanded, so that a file beyond the work is refused at once.
struct RulePlan {
    bool expandable = true;   // false: `reason` says why not, or ...
    bool beyondWork = false;  // ... reading UNTIL took more work than was left
    std::string reason;
    bool nothingToExpand = false;  // DTSTART is after the end: libical gives nothing
    long long shift = 0;           // years the rule is expanded later than it is written
    icaltimetype start{};          // DTSTART as a floating time, shifted
    icaltimetype end{};            // the period's last moment, or UNTIL if earlier (not shifted)
    icaltimetype stop{};           // where libical stops (shifted): `end`, or earlier when ...
    bool stopsEarly = false;       // ... COUNT is to end the rule before `end`
    icaltimetype scanEnd{};        // how far libical may look for candidates (shifted)
    double steps = 0;              // the work before the occurrences, in ImportWork's steps
};

// The plan for expanding `rule` from `dtstart` through the date `last`; not expandable when it
// spans too many years or when its parts never meet (RuleGivesDates.h). Reading its UNTIL in
// DTSTART's zone is taken from `work` as it is done.
RulePlan PlanRule(const icalrecurrencetype& rule, const icaltimetype& dtstart,
                  const CivilDate& last, ZoneWork& zones, ImportWork& work);

enum class RuleOutcome {
    expanded,    // every occurrence up to the end was given
    stopped,     // the visitor asked to stop
    refused,     // libical cannot expand the rule, or it spans too many years: see reason
    beyondWork,  // the work is more than is left
};

// Calls `visit` with each occurrence of `rule` as `plan` (which the caller has taken from the
// work) says, in libical's order (DTSTART first), as floating times (DTSTART's fields, no zone).
// `visit` returns false to stop. Each occurrence costs 2 steps of `work`.
RuleOutcome ExpandRule(const icalrecurrencetype& rule, const RulePlan& plan, ImportWork& work,
                       const std::function<bool(const icaltimetype&)>& visit, std::string& reason);

// `t` read in the zone of `reference`: converted when both have a zone and they differ, or
// when one of them has none (which then counts as UTC); unchanged otherwise. A date stays
// as it is.
icaltimetype InZoneOf(const icaltimetype& t, const icaltimetype& reference);

}  // namespace workcal

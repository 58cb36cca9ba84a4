// Whether a monthly or yearly recurrence rule can give a date at all, decided without libical.
// When a rule's parts never meet (BYMONTH=2 with BYMONTHDAY=30, BYMONTHDAY=1 with BYDAY=2MO,
// BYSETPOS=40 in a month), libical looks for a first occurrence through some twenty thousand
// years before it gives up, which takes up to seconds for a single rule; this finds them first.
//
// The rule's sets are worked out as RFC 5545 builds them, for every kind of month (its month of
// the year, its length, the weekday it begins on) or of year (leap or not, the weekday it begins
// on): each kind comes round within 400 years. Where this cannot tell (BYWEEKNO, a part that
// the frequency does not take), it answers that the rule may give dates, and libical decides.
#pragma once

#include <libical/ical.h>

namespace workcal {

// False only when `rule` (FREQ=MONTHLY or FREQ=YEARLY) from `dtstart` surely gives no date;
// true for every other frequency.
bool RuleMayGiveDates(const icalrecurrencetype& rule, const icaltimetype& dtstart);

}  // namespace workcal

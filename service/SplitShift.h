// A stored shift split into the calendar fields that its moments are built from (internal to
// the library; not installed).
//
// A date's shift runs from the date's hour, minute and second of its start to those of its end,
// in whole seconds; a shift whose end is midnight ends at 00:00 of the next date. A time that is
// not a valid date with fields gives no moment, and so its shift gives no working time; nor does
// a shift whose start rounds to 24:00 (it has no time left on its date). Everything that the
// working-interval walk and the index read of a shift is here: two shifts that split alike give
// the same working time on every date.
#pragma once

#include <cstdint>

#include "model/MultiWorkShift.h"
#include "model/WorkShift.h"
#include "platform/DateConstants.h"
#include "platform/OleDateTime.h"

namespace workcal {

namespace worktime {

// Midnight, "12:00:00 AM" parsed for the user's locale, which cannot change while we run.
const COleDateTime& Midnight();

// The fields of a time of day, as the fractions of a day that build a moment from them.
struct TimeParts {
    int secondOfDay;  // 0..86399
    double hours;     // hour / 24
    double minutes;   // minute / 1440
    double seconds;   // second / 86400
};

// The fields of second `secondOfDay` (0..86399) of a day.
TimeParts TimePartsOf(int secondOfDay);

struct SplitShift {
    bool usable;          // both times are valid dates with fields, and it starts before 24:00
    bool endsAtMidnight;  // the end is midnight: 24:00, i.e. 00:00 of the next date
    bool nonEmpty;        // usable, and it starts before it ends
    TimeParts start;
    TimeParts end;

    // The seconds of the day that it covers, [StartSecond, EndSecond); empty unless usable.
    int StartSecond() const { return start.secondOfDay; }
    int EndSecond() const { return endsAtMidnight ? kSecondsPerDay : end.secondOfDay; }
    // The two split alike: they give the same moments on every date.
    bool operator==(const SplitShift& other) const;
};

SplitShift Split(const CWorkShift& shift);

// The one moment formula: date `day` at the time `t`, its fields summed one by one as the
// platform builds a date from fields (the last bit depends on the order); before the epoch the
// time of day is carried mirrored. Midnight at the end of a date is the next date at kNoTime.
inline double MomentOf(std::int64_t day, const TimeParts& t) {
    const auto date = static_cast<double>(day);
    return day >= 0 ? ((date + t.hours) + t.minutes) + t.seconds
                    : ((date - t.hours) - t.minutes) - t.seconds;
}
inline constexpr TimeParts kNoTime = {0, 0.0, 0.0, 0.0};

// The two lists hold the very same times, shift by shift, to the bit and the status.
bool SameList(const CMultiWorkShift& a, const CMultiWorkShift& b);

}  // namespace worktime

}  // namespace workcal

/*
 * Works in whole seconds of one date: the shifts are merged into sorted, separate spans, each
 * taken stretch cuts those spans, and what is left is turned back into shifts. ShiftsOfDate gives
 * the list that a calendar works on a date, which such a cut can start from.
 */
#include "service/PartialDays.h"

#include <algorithm>

#include "platform/DateConstants.h"
#include "service/SplitShift.h"

namespace workcal {

namespace {

COleDateTime TimeOfSecond(int second) {
    COleDateTime t;
    t.SetTime(second / 3600 % 24, second / 60 % 60, second % 60);  // 24:00 is midnight, 00:00
    return t;
}

// The seconds that the shifts cover, ascending, disjoint, not touching.
std::vector<DayTimes> Covered(const CMultiWorkShift& shifts) {
    std::vector<DayTimes> spans;
    for (int i = 0; i < shifts.Number(); ++i) {
        const worktime::SplitShift s = worktime::Split(shifts.ShiftAt(i));
        if (s.usable && s.StartSecond() < s.EndSecond()) {
            spans.emplace_back(s.StartSecond(), s.EndSecond());
        }
    }
    std::sort(spans.begin(), spans.end());
    std::vector<DayTimes> joined;
    for (const DayTimes& span : spans) {
        // Touching spans join too: 08:00-12:00 and 12:00-16:00 come back as one shift even when
        // nothing is taken and `changed` stays false.
        if (!joined.empty() && span.first <= joined.back().second) {
            joined.back().second = std::max(joined.back().second, span.second);
        } else {
            joined.push_back(span);
        }
    }
    return joined;
}

}  // namespace

ShiftsLeft ShiftsWithout(const CMultiWorkShift& shifts, const std::vector<DayTimes>& taken) {
    std::vector<DayTimes> left = Covered(shifts);
    ShiftsLeft result;
    for (const DayTimes& out : taken) {
        std::vector<DayTimes> next;
        for (const DayTimes& span : left) {
            if (out.second <= span.first || out.first >= span.second) {
                next.push_back(span);
                continue;
            }
            // 13:00-17:00 less 14:00-16:00 is (46800, 61200) less (50400, 57600), which leaves
            // (46800, 50400) and (57600, 61200). A span that is covered wholly leaves neither
            // piece.
            result.changed = true;
            if (span.first < out.first) {
                next.emplace_back(span.first, out.first);
            }
            if (out.second < span.second) {
                next.emplace_back(out.second, span.second);
            }
        }
        left = std::move(next);
    }
    for (const DayTimes& span : left) {
        result.shifts.Add(TimeOfSecond(span.first), TimeOfSecond(span.second));
    }
    return result;
}

CMultiWorkShift ShiftsOfDate(const CCalendar& set, int id, const COleDateTime& date) {
    const CSingleCalendar* calendar = set.FindCalendar(id);
    if (calendar == nullptr) {
        return {};
    }
    // An exception without shifts returns its empty list here, a date off, and does not fall back
    // to the weekday.
    if (const CMultiWorkShift* exception = calendar->Exceptions().Find(date)) {
        return *exception;
    }
    // GetDayOfWeek counts from 1 for Sunday, GetDay from 0.
    return calendar->GetDay(date.GetDayOfWeek() - 1).Shifts();
}

}  // namespace workcal

/*
 * Prepares what a walk over a calendar needs to build its working intervals: the dates to visit,
 * the shifts split into fields, and those shifts as offsets from a date. SplitWeek splits the
 * weekday lists into a shared pool, PlaceShifts turns split shifts into offsets for one binade,
 * and PlaceWeek lines up seven dates of them. PlacedLists splits and places exception lists and
 * remembers the last few, while ExceptionDays steps through the exception table in key order.
 * SplitWeek and PlacedLists keep pointers to the calendar's lists, which must outlive them
 * unchanged.
 */
#include "service/IntervalWalk.h"

#include <algorithm>

namespace worktime {

namespace {

// field / divisor for every field value: the same doubles as the division, without dividing.
template <int kCount, int kDivisor>
constexpr std::array<double, kCount> FractionTable() {
    std::array<double, kCount> table{};
    for (int i = 0; i < kCount; ++i) {
        table[static_cast<size_t>(i)] = i / static_cast<double>(kDivisor);
    }
    return table;
}
constexpr auto kHourFractions = FractionTable<24, 24>();
constexpr auto kMinuteFractions = FractionTable<60, 1440>();
constexpr auto kSecondFractions = FractionTable<60, 86400>();

// The time of day of `time` rounds up to 24:00:00, the end of its day.
bool RoundsToEndOfDay(const COleDateTime& time) {
    // A negative date counts its time of day away from zero, so -1.25 is 06:00 of day -1; cutting
    // toward zero and taking the magnitude gives 0.25 for it, where floor would give 0.75.
    const double dayPart = std::trunc(time.m_dt);
    return RoundedSecondOfDay(std::fabs(time.m_dt - dayPart)) >= kSecondsPerDay;
}

bool SplitTime(const COleDateTime& time, TimeParts& parts) {
    std::int64_t day = 0;
    int secondOfDay = 0;
    if (time.GetStatus() != COleDateTime::valid || !SplitOleDate(time.m_dt, &day, &secondOfDay)) {
        return false;  // its fields would be -1 and every moment built from them invalid
    }
    parts.secondOfDay = secondOfDay;
    // 08:30:00 is second 30600: hour 8, minute 510 % 60 = 30, second 0. The indices stay inside
    // the tables because secondOfDay is at most 86399.
    parts.hours = kHourFractions[static_cast<size_t>(secondOfDay / 3600)];
    parts.minutes = kMinuteFractions[static_cast<size_t>(secondOfDay / 60 % 60)];
    parts.seconds = kSecondFractions[static_cast<size_t>(secondOfDay % 60)];
    return true;
}

// The date after `dayNumber` is visited when its 00:00:01, reached from `dayNumber` by the
// day step on the continuous scale, is at or before `to`.
bool VisitsDayAfter(std::int64_t dayNumber, const COleDateTime& to) {
    COleDateTime next;
    next.m_dt =
        FromContinuousDays(ToContinuousDays(static_cast<double>(dayNumber)) + kDayAndASecond);
    return next < to || next == to;
}

}  // namespace

// Compares the stored values exactly, not with ==, which accepts a difference below half a second:
// equal lists share one split, so their fields must agree.
static bool SameTime(const COleDateTime& a, const COleDateTime& b) {
    return a.m_dt == b.m_dt && a.GetStatus() == b.GetStatus();
}

bool SameList(const CMultiWorkShift& a, const CMultiWorkShift& b) {
    if (a.Number() != b.Number()) {
        return false;
    }
    for (int i = 0; i < a.Number(); ++i) {
        const CWorkShift& x = a.ShiftAt(i);
        const CWorkShift& y = b.ShiftAt(i);
        if (!SameTime(x.GetStart(), y.GetStart()) || !SameTime(x.GetEnd(), y.GetEnd())) {
            return false;
        }
    }
    return true;
}

const COleDateTime& Midnight() {
    // Parsed on the first call; C++ runs a local static's initialiser once even when walks on
    // several threads get here together.
    static const COleDateTime midnight = ParseMidnight();
    return midnight;
}

SplitShift Split(const CWorkShift& shift) {
    SplitShift s{};
    const COleDateTime start = shift.GetStart();
    const COleDateTime end = shift.GetEnd();
    // A start that rounds to 24:00 (23:59:59.6, say) is the end of the day, not 00:00 of it: the
    // shift has no time left on its date.
    s.usable = SplitTime(start, s.start) && SplitTime(end, s.end) && !RoundsToEndOfDay(start);
    s.endsAtMidnight = end == Midnight();
    // Needs endsAtMidnight, which EndSecond reads. 22:00 to midnight is 79200 < 86400 and counts;
    // 22:00 to 06:00 is 79200 against 21600 and is empty.
    s.nonEmpty = s.usable && s.StartSecond() < s.EndSecond();
    return s;
}

std::optional<DayRange> VisitedDays(const COleDateTime& from, const COleDateTime& to) {
    if (from.GetStatus() != COleDateTime::valid || to.GetStatus() != COleDateTime::valid ||
        !(from < to || from == to)) {
        return std::nullopt;
    }
    std::int64_t first = 0;
    int secondOfDay = 0;
    if (!SplitOleDate(from.m_dt, &first, &secondOfDay) || first > civil::kLastDay) {
        return std::nullopt;
    }
    // A guess near the date whose 00:00:01 is `to`, then the exact test of the steps around it.
    const double guess = ToContinuousDays(to.m_dt) - 1.0 / kSecondsPerDay;
    std::int64_t last = first;
    if (guess > static_cast<double>(civil::kLastDay)) {
        last = civil::kLastDay;
    } else if (guess > static_cast<double>(first)) {
        last = static_cast<std::int64_t>(std::floor(guess));
    }
    // With `from` on day 100 and `to` at 102.0, the guess floors to 101, and day 102 stays out
    // because its 00:00:01 is later than `to`; with `to` at 102.5 the last day is 102.
    while (last < civil::kLastDay && VisitsDayAfter(last, to)) {
        ++last;
    }
    while (last > first && !VisitsDayAfter(last - 1, to)) {
        --last;
    }
    return DayRange{first, last};
}

SplitWeek::SplitWeek(const CSingleCalendar& calendar) {
    int used = 0;
    for (int k = 0; k < 7; ++k) {
        m_lists[k] = &calendar.GetDay(k).Shifts();
        const int n = m_lists[k]->Number();
        if (const int same = earlierSameList(k); same >= 0) {
            m_first[k] = m_first[same];  // weekdays usually repeat: split once
            m_pooled[k] = true;
            continue;
        }
        m_first[k] = used;
        // A list that does not fit leaves `used` alone, so a shorter one may still get in: with 60
        // taken, 5 shifts are refused and 4 later ones fit.
        m_pooled[k] = used + n <= kPool;
        if (m_pooled[k]) {
            for (int i = 0; i < n; ++i) {
                m_pool[static_cast<size_t>(used++)] = Split(m_lists[k]->ShiftAt(i));
            }
        }
    }
}

const ShiftOffsets* PlacedLists::Of(const CMultiWorkShift& list, double binade, int& count) {
    const int n = list.Number();
    if (n > kCapacity) {
        return nullptr;
    }
    for (const Entry& e : m_entries) {
        // Matched by content, so exception dates with equal lists share an entry; the binade has
        // to agree too, as the offsets are rounded for it.
        if (e.list != nullptr && e.binade == binade && SameList(*e.list, list)) {
            count = e.count;
            return e.offsets.data();
        }
    }
    Entry& e = m_entries[static_cast<size_t>(m_replace)];
    m_replace = (m_replace + 1) % kLists;
    std::array<SplitShift, kCapacity> split;
    for (int i = 0; i < n; ++i) {
        split[static_cast<size_t>(i)] = Split(list.ShiftAt(i));
    }
    e.list = &list;
    e.binade = binade;
    e.count = PlaceShifts(split.data(), n, binade, e.offsets.data());
    count = e.count;
    return e.offsets.data();
}

int PlaceShifts(const SplitShift* split, int count, double binade, ShiftOffsets* out) {
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        const SplitShift& s = split[i];
        if (!s.nonEmpty) {
            continue;
        }
        // Summed left to right from the binade, in the order MomentOf uses; adding the fields to
        // each other first could round differently.
        const double start = binade + s.start.hours + s.start.minutes + s.start.seconds;
        const double end =
            s.endsAtMidnight ? binade + 1.0 : binade + s.end.hours + s.end.minutes + s.end.seconds;
        // Exact differences: both lie in [binade, 2 binade].
        const ShiftOffsets o{start - binade, end - binade, false};
        if (placed > 0 && std::fabs(o.start - out[placed - 1].end) < kHalfSecond) {
            out[placed - 1].end = o.end;  // ends later: it starts before it ends
        } else {
            out[placed] = o;
            out[placed].mayJoin = placed == 0 && o.start == 0.0;
            ++placed;
        }
    }
    return placed;
}

int PlaceWeek(const ShiftOffsets* offsets, const int* first, const int* count, int firstWeekday,
              ShiftOffsets* out) {
    int placed = 0;
    for (int k = 0; k < 7; ++k) {
        const int weekday = (firstWeekday + k) % 7;
        if (count[weekday] < 0) {
            return -1;
        }
        const auto date = static_cast<double>(k);
        for (int i = 0; i < count[weekday]; ++i) {
            const ShiftOffsets& o = offsets[first[weekday] + i];
            const double start = date + o.start;
            const double end = date + o.end;
            // Tried before the capacity test, since a joined interval takes no new slot. Work
            // until midnight on date 0 ends at 1.0, which is where a 00:00 shift of date 1 starts.
            if (o.mayJoin && placed > 0 && std::fabs(out[placed - 1].end - start) < kHalfSecond) {
                out[placed - 1].end = end;
            } else if (placed == kWeekCapacity) {
                return -1;
            } else {
                // `start` is 0.0 only on the week's first date, so a 00:00 shift of a later date
                // that found nothing to join loses the flag.
                out[placed++] = {start, end, o.mayJoin && start == 0.0};
            }
        }
    }
    return placed;
}

int SplitWeek::earlierSameList(int k) const {
    for (int j = k - 1; j >= 0; --j) {
        // Lists that are not pooled are passed over: their m_first leads to no shifts of theirs.
        if (m_pooled[j] && SameList(*m_lists[j], *m_lists[k])) {
            return j;
        }
    }
    return -1;
}

ExceptionDays::ExceptionDays(const Exceptions& exceptions, std::int64_t firstDay)
    : m_cursor(exceptions, COleDateTime(static_cast<double>(firstDay))) {
    settle();
}

void ExceptionDays::settle() {
    while (!m_cursor.AtEnd()) {
        const COleDateTime& key = m_cursor.CurrentKey();
        if (key.GetStatus() == COleDateTime::valid && std::isfinite(key.m_dt)) {
            const double day = ToContinuousDays(key.m_dt);
            if (day > static_cast<double>(civil::kLastDay)) {
                break;  // keys only grow: no date of the range is left
            }
            if (day == std::floor(day)) {
                // The cursor stays on this entry, so that NextList and ListOf can read its value
                // until advance moves on.
                m_hasNext = true;
                m_nextDay = static_cast<std::int64_t>(day);
                return;
            }
        }
        m_cursor.Next();
    }
    m_hasNext = false;
}

}  // namespace worktime

#include "service/SplitShift.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/OleAuto.h"

namespace workcal {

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
    const double dayPart = std::trunc(time.m_dt);
    return RoundedSecondOfDay(std::fabs(time.m_dt - dayPart)) >= kSecondsPerDay;
}

bool SplitTime(const COleDateTime& time, TimeParts& parts) {
    std::int64_t day = 0;
    int secondOfDay = 0;
    if (time.GetStatus() != COleDateTime::valid || !SplitOleDate(time.m_dt, &day, &secondOfDay)) {
        return false;  // its fields would be -1 and every moment built from them invalid
    }
    parts = TimePartsOf(secondOfDay);
    return true;
}

bool SameTime(const COleDateTime& a, const COleDateTime& b) {
    return std::memcmp(&a.m_dt, &b.m_dt, sizeof a.m_dt) == 0 && a.GetStatus() == b.GetStatus();
}

}  // namespace

TimeParts TimePartsOf(int secondOfDay) {
    return {secondOfDay, kHourFractions[static_cast<size_t>(secondOfDay / 3600)],
            kMinuteFractions[static_cast<size_t>(secondOfDay / 60 % 60)],
            kSecondFractions[static_cast<size_t>(secondOfDay % 60)]};
}

const COleDateTime& Midnight() {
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
    s.nonEmpty = s.usable && s.StartSecond() < s.EndSecond();
    return s;
}

bool SplitShift::operator==(const SplitShift& other) const {
    if (usable != other.usable) {
        return false;
    }
    // An unusable shift gives nothing, whatever its fields.
    return !usable || (endsAtMidnight == other.endsAtMidnight &&
                       start.secondOfDay == other.start.secondOfDay &&
                       end.secondOfDay == other.end.secondOfDay);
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

}  // namespace worktime

}  // namespace workcal

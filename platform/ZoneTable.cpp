#include "platform/ZoneTable.h"

#include <algorithm>

#include "platform/EpochSeconds.h"

namespace workcal {

namespace zone {

namespace {

std::int64_t CeilDivide(std::int64_t a, std::int64_t b) {
    return -FloorDivide(-a, b);
}

}  // namespace

ZoneTable::ZoneTable(std::int64_t coveredFrom, std::int64_t coveredTo, std::int32_t firstOffset,
                     const std::vector<OffsetChange>& changes)
    : m_coveredFrom(coveredFrom),
      m_coveredTo(coveredTo),
      m_minOffset(firstOffset),
      m_maxOffset(firstOffset) {
    m_offsets.push_back(firstOffset);
    for (const OffsetChange& change : changes) {
        const bool inside = change.instant > coveredFrom && change.instant < coveredTo &&
                            (m_transitions.empty() || change.instant > m_transitions.back());
        if (inside && change.offsetAfter != m_offsets.back()) {
            m_transitions.push_back(change.instant);
            m_offsets.push_back(change.offsetAfter);
            m_minOffset = std::min(m_minOffset, change.offsetAfter);
            m_maxOffset = std::max(m_maxOffset, change.offsetAfter);
        }
    }
    const std::size_t intervals = m_offsets.size();
    m_endsUpTo.resize(intervals);
    m_startsFrom.resize(intervals);
    for (std::size_t k = 0; k < intervals; ++k) {
        m_endsUpTo[k] = k == 0 ? endLocal(k) : std::max(m_endsUpTo[k - 1], endLocal(k));
    }
    for (std::size_t k = intervals; k-- > 0;) {
        m_startsFrom[k] =
            k + 1 == intervals ? startLocal(k) : std::min(m_startsFrom[k + 1], startLocal(k));
    }
    // A local time of interval k occurs once when no earlier interval shows it (they all end
    // before it) and no later one does (they all start after it).
    m_cleanFrom.resize(intervals);
    m_cleanTo.resize(intervals);
    for (std::size_t k = 0; k < intervals; ++k) {
        m_cleanFrom[k] = k == 0 ? startLocal(k) : std::max(startLocal(k), m_endsUpTo[k - 1]);
        m_cleanTo[k] =
            k + 1 == intervals ? endLocal(k) : std::min(endLocal(k), m_startsFrom[k + 1]);
    }
    findIrregularDays();
}

std::int64_t ZoneTable::startLocal(std::size_t k) const {
    return k == 0 ? -kNoBound : m_transitions[k - 1] + m_offsets[k];
}

std::int64_t ZoneTable::endLocal(std::size_t k) const {
    return k == m_transitions.size() ? kNoBound : m_transitions[k] + m_offsets[k];
}

std::size_t ZoneTable::IntervalOf(std::int64_t instant) const {
    return static_cast<std::size_t>(
        std::upper_bound(m_transitions.begin(), m_transitions.end(), instant) -
        m_transitions.begin());
}

std::size_t ZoneTable::CleanIntervalOf(std::int64_t local) const {
    // The last interval's clean range has no end, so there is always one.
    return static_cast<std::size_t>(std::upper_bound(m_cleanTo.begin(), m_cleanTo.end(), local) -
                                    m_cleanTo.begin());
}

LocalInstants ZoneTable::FromLocal(std::int64_t local) const {
    const std::size_t k = CleanIntervalOf(local);
    if (m_cleanFrom[k] <= local) {
        const std::int64_t instant = local - m_offsets[k];
        return {LocalInstants::Kind::once, instant, instant};
    }
    return fromLocalNearSwitch(local);
}

LocalInstants ZoneTable::fromLocalNearSwitch(std::int64_t local) const {
    // Only the intervals from the first that ends after `local` to the last that starts at or
    // before it can show it; near a switch that is two or three.
    const auto first = static_cast<std::size_t>(
        std::upper_bound(m_endsUpTo.begin(), m_endsUpTo.end(), local) - m_endsUpTo.begin());
    const auto past = static_cast<std::size_t>(
        std::upper_bound(m_startsFrom.begin(), m_startsFrom.end(), local) - m_startsFrom.begin());
    bool found = false;
    LocalInstants answer{LocalInstants::Kind::once, 0, 0};
    for (std::size_t j = first; j < past; ++j) {
        if (startLocal(j) <= local && local < endLocal(j)) {
            const std::int64_t instant = local - m_offsets[j];
            if (!found) {
                answer.earliest = instant;
            } else {
                answer.kind = LocalInstants::Kind::repeated;
            }
            answer.latest = instant;
            found = true;
        }
    }
    if (!found) {
        // Every interval before `first` ends before `local`, and interval `first` starts after
        // it (else it would show it): the clocks jumped over it as that interval began. The
        // first interval starts with time itself, so `first` is not it.
        const std::int64_t theSwitch = m_transitions[first - 1];
        answer = {LocalInstants::Kind::skipped, theSwitch, theSwitch};
    }
    return answer;
}

std::optional<std::int32_t> ZoneTable::DayOffset(std::int64_t dayNumber) const {
    const std::int64_t dayStart = EpochSecondsOf(dayNumber);
    return dayOffsetIn(CleanIntervalOf(dayStart), dayStart);
}

bool ZoneTable::IsSkippedDay(std::int64_t dayNumber) const {
    return std::binary_search(m_skippedDays.begin(), m_skippedDays.end(), dayNumber);
}

std::int64_t ZoneTable::firstCleanDay(std::size_t k) const {
    return m_cleanFrom[k] == -kNoBound ? m_firstCoveredDay - kUnixEpochDayNumber
                                       : CeilDivide(m_cleanFrom[k], kDay);
}

std::int64_t ZoneTable::lastCleanDay(std::size_t k) const {
    // 24:00 must lie in the range too: dayStart + kDay < cleanTo.
    return m_cleanTo[k] == kNoBound ? m_lastCoveredDay - kUnixEpochDayNumber
                                    : FloorDivide(m_cleanTo[k] - 1 - kDay, kDay);
}

std::optional<DayRun> ZoneTable::runIn(std::size_t k, std::int64_t dayStart) const {
    if (!dayOffsetIn(k, dayStart)) {
        return std::nullopt;
    }
    return DayRun{firstCleanDay(k) + kUnixEpochDayNumber, lastCleanDay(k) + kUnixEpochDayNumber,
                  m_offsets[k]};
}

std::optional<DayRun> ZoneTable::RunOf(std::int64_t dayNumber) const {
    const std::int64_t dayStart = EpochSecondsOf(dayNumber);
    return runIn(CleanIntervalOf(dayStart), dayStart);
}

void ZoneTable::findIrregularDays() {
    // The covered dates: the instants of a local time L lie in [L - max offset, L - min offset].
    const std::int64_t firstDay = CeilDivide(m_coveredFrom + m_maxOffset, kDay);
    const std::int64_t lastDay = FloorDivide(m_coveredTo - 1 + m_minOffset - kDay, kDay);
    m_firstCoveredDay = firstDay + kUnixEpochDayNumber;
    m_lastCoveredDay = lastDay + kUnixEpochDayNumber;
    // Days count from 1970 here: day u starts at local time u * kDay.
    auto note = [&](std::int64_t from, std::int64_t to) {
        for (std::int64_t u = from; u <= to; ++u) {
            m_irregularDays.push_back(u + kUnixEpochDayNumber);
        }
    };
    std::int64_t next = firstDay;  // the first date not yet found regular or irregular
    for (std::size_t k = 0; k < m_offsets.size() && next <= lastDay; ++k) {
        const std::int64_t from = firstCleanDay(k);
        const std::int64_t to = lastCleanDay(k);
        if (from > to) {
            continue;
        }
        note(next, std::min(from - 1, lastDay));
        next = std::max(next, to + 1);
    }
    note(next, lastDay);
    // Of those, the dates of which no local time occurs: no interval shows any of their times.
    for (std::int64_t day : m_irregularDays) {
        const std::int64_t dayStart = EpochSecondsOf(day);
        const std::int64_t dayEnd = dayStart + kDay;  // exclusive: 24:00 is the next date's
        const auto first = static_cast<std::size_t>(
            std::upper_bound(m_endsUpTo.begin(), m_endsUpTo.end(), dayStart) - m_endsUpTo.begin());
        const auto past = static_cast<std::size_t>(
            std::upper_bound(m_startsFrom.begin(), m_startsFrom.end(), dayEnd - 1) -
            m_startsFrom.begin());
        bool shown = false;
        for (std::size_t j = first; j < past && !shown; ++j) {
            shown = startLocal(j) < dayEnd && endLocal(j) > dayStart;
        }
        if (!shown) {
            m_skippedDays.push_back(day);
        }
    }
}

std::int32_t ZoneCursor::OffsetAt(std::int64_t instant) {
    const std::vector<std::int64_t>& t = m_table->m_transitions;
    std::size_t i = m_interval;
    // Interval i holds the instants [t[i - 1], t[i]).
    for (int step = 0; step < 4; ++step) {
        if (i < t.size() && instant >= t[i]) {
            ++i;
        } else if (i > 0 && instant < t[i - 1]) {
            --i;
        } else {
            m_interval = i;
            return m_table->m_offsets[i];
        }
    }
    m_interval = m_table->IntervalOf(instant);
    return m_table->m_offsets[m_interval];
}

std::size_t ZoneCursor::seekClean(std::int64_t local) {
    const std::vector<std::int64_t>& cleanTo = m_table->m_cleanTo;
    std::size_t k = m_clean;
    // k becomes the first interval whose clean range ends after `local`; the last one's has no
    // end, so k stays in the table.
    for (int step = 0; step < 4; ++step) {
        if (cleanTo[k] <= local) {
            ++k;
        } else if (k > 0 && cleanTo[k - 1] > local) {
            --k;
        } else {
            m_clean = k;
            return k;
        }
    }
    m_clean = m_table->CleanIntervalOf(local);
    return m_clean;
}

LocalInstants ZoneCursor::FromLocal(std::int64_t local) {
    const std::size_t k = seekClean(local);
    if (m_table->m_cleanFrom[k] <= local) {
        const std::int64_t instant = local - m_table->m_offsets[k];
        return {LocalInstants::Kind::once, instant, instant};
    }
    return m_table->fromLocalNearSwitch(local);
}

std::optional<DayRun> ZoneCursor::RunOf(std::int64_t dayNumber) {
    const std::int64_t dayStart = EpochSecondsOf(dayNumber);
    return m_table->runIn(seekClean(dayStart), dayStart);
}

}  // namespace zone

}  // namespace workcal

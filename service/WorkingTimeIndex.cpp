/*
 * Answers working-time sums and searches for one calendar from prefix sums instead of visiting
 * every date. The constructor reduces each distinct shift list to disjoint spans of seconds, sums
 * the weekly pattern, and keeps as entries the two ends of the date range and the exceptions that
 * differ from their weekday. F(d), the work on the dates before d, is the weekly sum plus the
 * differences of the earlier entries; it cannot fall as d grows, so searches can bisect it and
 * read the spans of a few dates only. CWorkingTimeIndexes builds each index on first use and drops
 * it when its calendar changes.
 */
#include "service/WorkingTimeIndex.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <cstring>

#include "platform/CivilDay.h"
#include "service/IntervalWalk.h"

namespace workcal {

namespace {

constexpr int kDay = kSecondsPerDay;
// Day counts carry rounding of up to about 1e-4 s near the end of the range.
constexpr double kSnap = 1e-3;

}  // namespace

std::optional<WorkMoment> WorkMomentOf(const COleDateTime& t) {
    // The range test is negated so that a NaN day count fails it too.
    if (t.GetStatus() != COleDateTime::valid ||
        !(t.m_dt > kOleDateLowerBound && t.m_dt < kOleDateUpperBound)) {
        return std::nullopt;
    }
    // Before day 0 the stored time of day runs mirrored, so the count is made continuous first;
    // floor would otherwise pick the wrong date.
    const double c = ToContinuousDays(t.m_dt);
    auto day = static_cast<std::int64_t>(std::floor(c));
    double second = (c - static_cast<double>(day)) * kDay;
    const double whole = std::round(second);
    if (std::fabs(second - whole) < kSnap) {
        second = whole;
    }
    // Snapping can reach the end of the date: day count 10.99999999999 gives second 86399.9999991,
    // which snaps to 86400 and becomes second 0 of day 11.
    if (second >= kDay) {
        ++day;
        second -= kDay;
    }
    return WorkMoment{day, second};
}

// A second of 86400, which After and Previous can give for work up to midnight, comes out as 00:00
// of the next date. A moment outside the range comes back with the status invalid.
COleDateTime DateOf(const WorkMoment& m) {
    COleDateTime date(
        FromContinuousDays(static_cast<double>(m.day) + m.second / static_cast<double>(kDay)));
    if (m.day < civil::kFirstDay || m.day > civil::kLastDay ||
        !(date.m_dt > kOleDateLowerBound && date.m_dt < kOleDateUpperBound)) {
        date.SetStatus(COleDateTime::invalid);
    }
    return date;
}

namespace {

// The day numbers of the exception table's live entries that stand for a date (a valid key at
// exactly 00:00), read in ascending order; keys at another time of day or not valid are dates of
// no visit and are passed over. Reads the table without changing it.
class ExceptionDays {
public:
    using Exceptions = Hash<COleDateTime, CMultiWorkShift>;
    explicit ExceptionDays(const Exceptions& exceptions)
        : m_cursor(exceptions, COleDateTime(static_cast<double>(civil::kFirstDay))) {
        settle();
    }

    // NextDay and NextList may be read only while this is true; after the end, NextDay still holds
    // the last date found.
    bool HasNext() const { return m_hasNext; }
    std::int64_t NextDay() const { return m_nextDay; }
    const CMultiWorkShift& NextList() const { return m_cursor.CurrentValue(); }
    void Skip() {
        m_cursor.Next();
        settle();
    }

private:
    // Moves to the first entry at or after the cursor that stands for a date.
    void settle() {
        while (!m_cursor.AtEnd()) {
            const COleDateTime& key = m_cursor.CurrentKey();
            if (key.GetStatus() == COleDateTime::valid && std::isfinite(key.m_dt)) {
                const double day = ToContinuousDays(key.m_dt);
                if (day > static_cast<double>(civil::kLastDay)) {
                    break;  // keys only grow: no date of the range is left
                }
                if (day == std::floor(day)) {
                    m_hasNext = true;
                    m_nextDay = static_cast<std::int64_t>(day);
                    return;
                }
            }
            m_cursor.Next();
        }
        m_hasNext = false;
    }

    Exceptions::Cursor m_cursor;
    bool m_hasNext = false;
    std::int64_t m_nextDay = 0;
};

// Takes in the same bits and status that SameList compares, so equal lists share a bucket.
// Different lists may share one too, which is why lookUp still compares.
std::uint64_t HashOf(const CMultiWorkShift& list) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto add = [&h](const COleDateTime& t) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &t.m_dt, sizeof bits);
        h = (h ^ bits ^ static_cast<std::uint64_t>(t.GetStatus())) * 0x100000001b3ULL;
    };
    for (int i = 0; i < list.Number(); ++i) {
        add(list.ShiftAt(i).GetStart());
        add(list.ShiftAt(i).GetEnd());
    }
    return h;
}

}  // namespace

// Gives each distinct list of the calendar its id, splitting it when it is first met: lists that
// hold the very same times are one, and so are lists that split alike.
class CWorkingTimeIndex::ListTable {
public:
    // The table remembers lists by address, so each list given to IdOf must stay in place and
    // unchanged while the table lives, that is, during the constructor of the index.
    explicit ListTable(CWorkingTimeIndex& index) : m_index(index) {}

    // Tries the cheapest way first: the lists looked up last, then lists with the same times, then
    // lists that split alike. The id is the list's position in m_lists.
    int IdOf(const CMultiWorkShift& list) {
        // Exceptions mostly repeat a handful of lists, often in turn.
        for (const Recent& r : m_recent) {
            if (r.list != nullptr && worktime::SameList(*r.list, list)) {
                return r.id;
            }
        }
        const int id = lookUp(list);
        // The slots are overwritten in turn, so up to four lists that alternate are found without
        // hashing.
        m_recent[m_replace] = {&list, id};
        m_replace = (m_replace + 1) % kRecent;
        return id;
    }

private:
    int lookUp(const CMultiWorkShift& list) {
        std::vector<Met>& met = m_byTimes[HashOf(list)];
        for (const Met& m : met) {
            if (worktime::SameList(*m.list, list)) {
                return m.id;
            }
        }
        const int id = idOfSplit(list);
        // Kept even when the split matched an older list, so that these times are not split a
        // second time.
        met.push_back({&list, id});
        return id;
    }

    // Splits a list met for the first time; a list that splits as one kept already is that one.
    int idOfSplit(const CMultiWorkShift& list) {
        std::vector<worktime::SplitShift>& split = m_index.m_split;
        const auto first = static_cast<int>(split.size());
        std::uint64_t h = 0xcbf29ce484222325ULL;
        for (int i = 0; i < list.Number(); ++i) {
            const worktime::SplitShift s = worktime::Split(list.ShiftAt(i));
            split.push_back(s);
            // Start, end and flags occupy separate bits: the end is below 2^17, so shifted by 2 it
            // stays under bit 20. Unusable shifts all give 0, because operator== holds them equal
            // whatever their fields.
            const std::uint64_t key = s.usable
                                          ? (static_cast<std::uint64_t>(s.start.secondOfDay) << 20 |
                                             static_cast<std::uint64_t>(s.end.secondOfDay) << 2 |
                                             (s.endsAtMidnight ? 2u : 0u) | 1u)
                                          : 0u;
            h = (h ^ key) * 0x100000001b3ULL;
        }
        const int count = list.Number();
        std::vector<int>& alike = m_bySplit[h];
        for (const int id : alike) {
            const DistinctList& kept = m_index.m_lists[static_cast<size_t>(id)];
            if (kept.count == count &&
                std::equal(split.begin() + kept.first, split.begin() + kept.first + count,
                           split.begin() + first)) {
                // The shifts were appended to m_split only to be compared; they come off again, so
                // each distinct list is held once.
                split.resize(static_cast<size_t>(first));
                return id;
            }
        }
        const auto id = static_cast<int>(m_index.m_lists.size());
        std::vector<worktime::DayInterval>& intervals = m_index.m_intervals;
        const auto firstInterval = static_cast<int>(intervals.size());
        // PlaceShifts appends to m_intervals and profileOf to m_spans. A list refers to its part
        // of each vector by position, so the vectors may grow but must not be reordered.
        worktime::PlaceShifts(split.data() + first, count, intervals);
        m_index.m_lists.push_back({first, count, firstInterval,
                                   static_cast<int>(intervals.size()) - firstInterval,
                                   m_index.profileOf({split.data() + first, count}, false)});
        alike.push_back(id);
        return id;
    }

    struct Met {
        const CMultiWorkShift* list;
        int id;
    };
    struct Recent {
        const CMultiWorkShift* list = nullptr;
        int id = 0;
    };
    static constexpr int kRecent = 4;

    CWorkingTimeIndex& m_index;
    Recent m_recent[kRecent];
    int m_replace = 0;
    std::unordered_map<std::uint64_t, std::vector<Met>> m_byTimes;
    std::unordered_map<std::uint64_t, std::vector<int>> m_bySplit;
};

// m_sunday is the Sunday on or before the first date, so day - m_sunday is not negative inside the
// range and its remainder by 7 is the weekday, 0 for Sunday.
CWorkingTimeIndex::CWorkingTimeIndex(const CSingleCalendar& calendar)
    : m_sunday(civil::kFirstDay - static_cast<std::int64_t>(civil::WeekdayOf(civil::kFirstDay))) {
    ListTable lists(*this);
    // m_weekPrefix[k] holds the work of the weekdays before k, and m_weekPrefix[7] that of a whole
    // week.
    m_weekPrefix[0] = 0;
    for (int k = 0; k < 7; ++k) {
        m_weekdayList[k] = lists.IdOf(calendar.GetDay(k).Shifts());
        m_week[k] = m_lists[static_cast<size_t>(m_weekdayList[k])].profile;
        m_weekPrefix[k + 1] = m_weekPrefix[k] + m_week[k].total;
    }
    // The entries: the first date of the range, the dates whose exception gives another list
    // than their weekday's, the last date.
    auto add = [this](std::int64_t day, int list, const Profile& profile) {
        m_days.push_back(day);
        m_entryLists.push_back(list);
        m_profiles.push_back(profile);
    };
    // The last date needs a profile of its own, because a shift that ends at midnight would end
    // past the range there. It is therefore an entry even when its list is its weekday's.
    auto lastDayProfile = [this](int list) { return profileOf(ListShifts(list), true); };
    const auto most = static_cast<size_t>(calendar.Exceptions().GetCount()) + 2;
    m_days.reserve(most);
    m_entryLists.reserve(most);
    m_profiles.reserve(most);
    ExceptionDays exceptions(calendar.Exceptions());
    if (!exceptions.HasNext() || exceptions.NextDay() != civil::kFirstDay) {
        const int list = m_weekdayList[weekdayOf(civil::kFirstDay)];
        add(civil::kFirstDay, list, m_lists[static_cast<size_t>(list)].profile);
    }
    // An exception that repeats its weekday's list changes no sum and is left out, which keeps the
    // bisected vectors short. The first date is an entry in either case, so m_days is not empty
    // when its back is read below.
    for (; exceptions.HasNext(); exceptions.Skip()) {
        const std::int64_t day = exceptions.NextDay();
        const int list = lists.IdOf(exceptions.NextList());
        if (day == civil::kLastDay) {
            add(day, list, lastDayProfile(list));
        } else if (day == civil::kFirstDay || list != m_weekdayList[weekdayOf(day)]) {
            add(day, list, m_lists[static_cast<size_t>(list)].profile);
        }
    }
    if (m_days.back() != civil::kLastDay) {
        const int list = m_weekdayList[weekdayOf(civil::kLastDay)];
        add(civil::kLastDay, list, lastDayProfile(list));
    }
    // m_deltaPrefix[i] sums how far the first i entries differ from their weekdays. A Monday of
    // 28800 s whose exception leaves 14400 s adds -14400, which F then carries for every later
    // date.
    m_deltaPrefix.assign(m_days.size() + 1, 0);
    for (size_t i = 0; i < m_days.size(); ++i) {
        m_deltaPrefix[i + 1] =
            m_deltaPrefix[i] + m_profiles[i].total - m_week[weekdayOf(m_days[i])].total;
    }
}

// Appends the list's spans to m_spans in ascending order, disjoint and not touching, and returns
// their place and total. The searches rely on that order, and on a total above 0 meaning at least
// one span.
CWorkingTimeIndex::Profile CWorkingTimeIndex::profileOf(SplitList shifts, bool lastDayOfRange) {
    std::vector<Span> spans;
    for (int i = 0; i < shifts.count; ++i) {
        const worktime::SplitShift& shift = shifts.shifts[i];
        if (!shift.usable || (lastDayOfRange && shift.endsAtMidnight)) {
            continue;  // no moment of it is a date; past 31 December 9999 neither
        }
        if (shift.StartSecond() < shift.EndSecond()) {
            spans.push_back({shift.StartSecond(), shift.EndSecond()});
        }
    }
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.start < b.start; });
    Profile profile;
    profile.first = static_cast<int>(m_spans.size());
    for (const Span& span : spans) {
        // The count is tested first because m_spans.back() may belong to another list's profile.
        // With 08:00-12:00 and 11:00-15:00 the total is 14400, then grows by 54000 - 43200 = 10800
        // to 25200; a span inside the last one adds 0.
        if (profile.count > 0 && span.start <= m_spans.back().end) {
            const int grown = std::max(m_spans.back().end, span.end);
            profile.total += grown - m_spans.back().end;
            m_spans.back().end = grown;  // overlapping or touching: counted once
        } else {
            m_spans.push_back(span);
            ++profile.count;
            profile.total += span.end - span.start;
        }
    }
    return profile;
}

const CWorkingTimeIndex::Profile& CWorkingTimeIndex::profileOfDay(std::int64_t day) const {
    auto it = std::lower_bound(m_days.begin(), m_days.end(), day);
    if (it != m_days.end() && *it == day) {
        return m_profiles[static_cast<size_t>(it - m_days.begin())];
    }
    return m_week[weekdayOf(day)];
}

// The work that the weekly pattern alone gives from m_sunday up to, but not including, `day`. With
// 28800 s on Monday to Friday, offset 10 (a Wednesday) gives 1 * 144000 + 57600 = 201600.
std::int64_t CWorkingTimeIndex::weekly(std::int64_t day) const {
    const std::int64_t offset = day - m_sunday;  // >= 0 inside the range
    return offset / 7 * m_weekPrefix[7] + m_weekPrefix[offset % 7];
}

// F(day). lower_bound counts the entries earlier than `day`, so an exception on `day` itself is
// not yet in the sum, and F(day + 1) - F(day) is the work of that one date.
std::int64_t CWorkingTimeIndex::before(std::int64_t day) const {
    const auto entries = std::lower_bound(m_days.begin(), m_days.end(), day) - m_days.begin();
    return weekly(day) + m_deltaPrefix[static_cast<size_t>(entries)];
}

// The first date in lo..hi whose weekly sum reaches the target, or nothing. It holds only for a
// stretch over which the entries' offset stays the same.
std::optional<std::int64_t> CWorkingTimeIndex::weeklyReaching(std::int64_t lo, std::int64_t hi,
                                                              std::int64_t target) const {
    // weekly(d) + offset >= target, with target given less the offset
    if (lo > hi || weekly(hi) < target) {
        return std::nullopt;
    }
    const std::int64_t perWeek = m_weekPrefix[7];
    // With 144000 s a week and 500000 s to go, the jump is 3 - 1 = 2 weeks, which leaves 212000 s
    // for the single steps. A pattern without work needs no jump: weekly is then constant, and the
    // test on hi has shown that lo reaches the target.
    if (perWeek > 0) {
        const std::int64_t weeks = (target - weekly(lo)) / perWeek - 1;  // stays short of it
        if (weeks > 0) {
            lo += 7 * weeks;
        }
    }
    while (weekly(lo) < target) {
        ++lo;  // less than two weeks
    }
    return lo;
}

// The first date d >= lo with F(d) >= target. The result may be one past the last date of the
// range, when the target is reached only by the last date's own work; callers subtract 1 to get
// the date that was worked.
std::optional<std::int64_t> CWorkingTimeIndex::firstDayReaching(std::int64_t lo,
                                                                std::int64_t target) const {
    if (before(lo) >= target) {
        return lo;
    }
    // The first entry i at or after lo with F(day_i + 1) >= target: the answer lies in the
    // stretch of days without an entry before it, or is day_i + 1.
    auto first = std::lower_bound(m_days.begin(), m_days.end(), lo) - m_days.begin();
    auto count = static_cast<std::ptrdiff_t>(m_days.size());
    auto reachedAfter = [this](std::ptrdiff_t i) {
        const auto u = static_cast<size_t>(i);
        return weekly(m_days[u] + 1) + m_deltaPrefix[u + 1];
    };
    std::ptrdiff_t left = first;
    std::ptrdiff_t right = count;  // reachedAfter(right - 1) >= target, if right < count
    while (left < right) {
        const std::ptrdiff_t mid = left + (right - left) / 2;
        if (reachedAfter(mid) >= target) {
            right = mid;
        } else {
            left = mid + 1;
        }
    }
    if (left == count) {
        return std::nullopt;  // the last entry is the last date of the range
    }
    const auto u = static_cast<size_t>(left);
    // The search has shown that F on the day after entry u - 1 is still short, so the stretch
    // starts there, but not before lo.
    const std::int64_t stretchStart = left > first ? m_days[u - 1] + 1 : lo;
    // This offset holds up to and including m_days[u], since F of an entry's date leaves out the
    // entry's own work. If the target is not reached by then, the work of entry u is what reaches
    // it.
    const std::int64_t offset = m_deltaPrefix[u];
    if (auto d = weeklyReaching(stretchStart, m_days[u], target - offset)) {
        return d;
    }
    return m_days[u] + 1;
}

// The work of one date inside lo..hi, in seconds of that date. The bounds may be fractions of a
// second, unlike the spans.
double CWorkingTimeIndex::secondsWithin(std::int64_t day, double lo, double hi) const {
    const Profile& p = profileOfDay(day);
    double sum = 0.0;
    for (int i = 0; i < p.count; ++i) {
        const Span& s = m_spans[static_cast<size_t>(p.first + i)];
        const double a = std::max(lo, static_cast<double>(s.start));
        const double b = std::min(hi, static_cast<double>(s.end));
        if (b > a) {
            sum += b - a;
        }
    }
    return sum;
}

double CWorkingTimeIndex::CoveredSeconds(const COleDateTime& from, const COleDateTime& to) const {
    const std::optional<worktime::DayRange> days = worktime::VisitedDays(from, to);
    if (!days) {
        return 0.0;
    }
    // The dates the list visits, each cut to from..to (on the first and the last date only).
    const double fromC = ToContinuousDays(from.m_dt);
    const double toC = ToContinuousDays(to.m_dt);
    // The clamp matters because VisitedDays rounds: a `from` at 23:59:59.6 belongs to the next
    // date, where its second is -0.4 and must count as 0. In the same way a `to` just past the
    // last date's end counts as 86400.
    auto cut = [](double c, std::int64_t day) {
        return std::clamp((c - static_cast<double>(day)) * kDay, 0.0, static_cast<double>(kDay));
    };
    // One date is cut at both ends at once; the sum below would count it twice.
    if (days->first == days->last) {
        return secondsWithin(days->first, cut(fromC, days->first), cut(toC, days->first));
    }
    // The dates between come from F as whole seconds, so a long period adds no rounding; for two
    // dates in a row this part is 0.
    return secondsWithin(days->first, cut(fromC, days->first), kDay) +
           static_cast<double>(before(days->last) - before(days->first + 1)) +
           secondsWithin(days->last, 0.0, cut(toC, days->last));
}

// `seconds` must be above 0. With shifts 08:00-12:00 and 13:00-17:00, 7 hours from 10:00 use 2 and
// 4 hours of that date, and the last hour ends at 09:00 on the next date with these shifts.
std::optional<WorkMoment> CWorkingTimeIndex::After(WorkMoment start, double seconds) const {
    // What is left of the start's date, then whole dates, then part of the date it ends on.
    const Profile& p = profileOfDay(start.day);
    for (int i = 0; i < p.count; ++i) {
        const Span& s = m_spans[static_cast<size_t>(p.first + i)];
        const double from = std::max(start.second, static_cast<double>(s.start));
        if (s.end > from) {
            // Work that just fits ends at the span's end, not at the start of the next span.
            if (s.end - from >= seconds) {
                return WorkMoment{start.day, from + seconds};
            }
            seconds -= s.end - from;
        }
    }
    if (start.day >= civil::kLastDay) {
        return std::nullopt;
    }
    const std::int64_t base = before(start.day + 1);
    // F holds whole seconds, so it reaches base + seconds exactly when it reaches that sum rounded
    // up. At least 1 is needed here, so the date found lies after the start's date and has work.
    const auto needed = static_cast<std::int64_t>(std::ceil(seconds));
    const std::optional<std::int64_t> reached = firstDayReaching(start.day + 1, base + needed);
    if (!reached) {
        return std::nullopt;
    }
    const std::int64_t day = *reached - 1;  // the date on which the work runs out
    seconds -= static_cast<double>(before(day) - base);
    const Profile& last = profileOfDay(day);
    for (int i = 0; i < last.count; ++i) {
        const Span& s = m_spans[static_cast<size_t>(last.first + i)];
        if (s.end - s.start >= seconds) {
            return WorkMoment{day, s.start + seconds};
        }
        seconds -= s.end - s.start;
    }
    // Reached only if rounding leaves a trace of `seconds` after the last span; the work then ends
    // where that span does.
    return WorkMoment{
        day, static_cast<double>(m_spans[static_cast<size_t>(last.first + last.count - 1)].end)};
}

// The mirror of After: `seconds`, above 0, are used up backwards from `start`, first on its own
// date, then over whole dates, then from the end of the date on which they run out.
std::optional<WorkMoment> CWorkingTimeIndex::Before(WorkMoment start, double seconds) const {
    const Profile& p = profileOfDay(start.day);
    for (int i = p.count - 1; i >= 0; --i) {
        const Span& s = m_spans[static_cast<size_t>(p.first + i)];
        const double to = std::min(start.second, static_cast<double>(s.end));
        if (to > s.start) {
            // Work that just fits begins at the span's start, not at the end of the span before
            // it.
            if (to - s.start >= seconds) {
                return WorkMoment{start.day, to - seconds};
            }
            seconds -= to - s.start;
        }
    }
    // The latest date d with F(start) - F(d) >= seconds, i.e. F(d) <= F(start) - seconds.
    const std::int64_t top = before(start.day);
    // Rounded down because F holds whole seconds. The first date above the limit, less one, is
    // then the latest date at or below it.
    const auto limit = static_cast<std::int64_t>(std::floor(static_cast<double>(top) - seconds));
    const std::optional<std::int64_t> above = firstDayReaching(civil::kFirstDay, limit + 1);
    // F is above the limit on the first date already: the range holds too little work before
    // `start`.
    if (!above || *above <= civil::kFirstDay) {
        return std::nullopt;
    }
    const std::int64_t day = *above - 1;
    // Takes off the whole dates between `day` and the start's date; what is left falls on `day`.
    seconds -= static_cast<double>(top - before(day + 1));
    const Profile& first = profileOfDay(day);
    for (int i = first.count - 1; i >= 0; --i) {
        const Span& s = m_spans[static_cast<size_t>(first.first + i)];
        if (s.end - s.start >= seconds) {
            return WorkMoment{day, s.end - seconds};
        }
        seconds -= s.end - s.start;
    }
    // As in After, only a trace left by rounding gets here, and the first span's start stands for
    // it.
    return WorkMoment{day, static_cast<double>(m_spans[static_cast<size_t>(first.first)].start)};
}

// Gives `t` itself when it is being worked, else the start of the next span, or nothing when no
// work follows.
std::optional<WorkMoment> CWorkingTimeIndex::Next(WorkMoment t) const {
    const Profile& p = profileOfDay(t.day);
    for (int i = 0; i < p.count; ++i) {
        const Span& s = m_spans[static_cast<size_t>(p.first + i)];
        // A span's end is not part of it: with 08:00-12:00 and 13:00-17:00, 12:00 gives 13:00.
        if (s.end > t.second) {
            return WorkMoment{t.day, std::max(t.second, static_cast<double>(s.start))};
        }
    }
    if (t.day >= civil::kLastDay) {
        return std::nullopt;
    }
    // One second more than F of the next date is first reached on the day after the next date with
    // work, however many free dates lie between.
    const std::optional<std::int64_t> reached = firstDayReaching(t.day + 1, before(t.day + 1) + 1);
    if (!reached) {
        return std::nullopt;
    }
    const Profile& next = profileOfDay(*reached - 1);
    return WorkMoment{*reached - 1,
                      static_cast<double>(m_spans[static_cast<size_t>(next.first)].start)};
}

// Gives the latest moment at or before `t` that work runs up to. An end counts here although
// IsWorking is false at it: with 08:00-12:00 and 13:00-17:00, both 12:30 and 13:00 give 12:00.
std::optional<WorkMoment> CWorkingTimeIndex::Previous(WorkMoment t) const {
    const Profile& p = profileOfDay(t.day);
    for (int i = p.count - 1; i >= 0; --i) {
        const Span& s = m_spans[static_cast<size_t>(p.first + i)];
        if (s.start < t.second) {
            return WorkMoment{t.day, std::min(t.second, static_cast<double>(s.end))};
        }
    }
    // The latest date d before t's with work: F(d) < F(t's date).
    const std::optional<std::int64_t> above = firstDayReaching(civil::kFirstDay, before(t.day));
    // F first reaches its value for t's date on the day after the last date with work. If that is
    // the first date of the range already, nothing was worked before.
    if (!above || *above <= civil::kFirstDay) {
        return std::nullopt;
    }
    const std::int64_t day = *above - 1;
    const Profile& previous = profileOfDay(day);
    return WorkMoment{
        day,
        static_cast<double>(m_spans[static_cast<size_t>(previous.first + previous.count - 1)].end)};
}

// A span holds its start but not its end: for 08:00-12:00, 08:00 is working time and 12:00 is not.
bool CWorkingTimeIndex::IsWorking(WorkMoment t) const {
    const Profile& p = profileOfDay(t.day);
    for (int i = 0; i < p.count; ++i) {
        const Span& s = m_spans[static_cast<size_t>(p.first + i)];
        if (s.start <= t.second && t.second < s.end) {
            return true;
        }
    }
    return false;
}

// Gives the index of calendar `id`, built on first use, or null when the set has no such calendar.
// The pointer holds until that calendar, or the whole set, is marked changed.
const CWorkingTimeIndex* CWorkingTimeIndexes::Get(int id, const CCalendar& set) {
    // A repeated query for one calendar takes no lock. The acquire pairs with the release below,
    // so a thread that sees the entry also sees it fully built.
    if (const Entry* last = m_last.load(std::memory_order_acquire);
        last != nullptr && last->id == id) {
        return last->index.get();
    }
    const Entry* entry = nullptr;
    {
        std::shared_lock<std::shared_mutex> reading(m_mutex);
        auto found = m_indexes.find(id);
        if (found != m_indexes.end()) {
            entry = found->second.get();
        }
    }
    if (entry == nullptr) {
        std::unique_lock<std::shared_mutex> building(m_mutex);
        // Looked up again because another thread may have built the entry between the two locks.
        auto found = m_indexes.find(id);
        if (found == m_indexes.end()) {  // no other thread built it meanwhile
            const CSingleCalendar* calendar = set.FindCalendar(id);
            // An unknown id gets an entry with a null index, so later queries need not ask the set
            // again. Adding a calendar under that id must therefore mark it changed. The entry is
            // held by pointer, so its address stays the same when the map grows.
            auto made = std::make_unique<Entry>(
                Entry{id, calendar != nullptr ? std::make_unique<CWorkingTimeIndex>(*calendar)
                                              : nullptr});
            found = m_indexes.emplace(id, std::move(made)).first;
        }
        entry = found->second.get();
    }
    // Entries are removed only when the set changes, which no query overlaps.
    m_last.store(entry, std::memory_order_release);
    return entry->index.get();
}

void CWorkingTimeIndexes::MarkChanged(int id) {
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_revision.fetch_add(1, std::memory_order_acq_rel);
    // Cleared before the erase because it may point at the entry that goes. If it names another
    // calendar, that one's next query merely takes the lock once.
    m_last.store(nullptr, std::memory_order_release);
    m_indexes.erase(id);
}

// Drops every index, including the remembered unknown ids, so each pointer that Get has given out
// ends here.
void CWorkingTimeIndexes::MarkAllChanged() {
    std::unique_lock<std::shared_mutex> lock(m_mutex);
    m_revision.fetch_add(1, std::memory_order_acq_rel);
    m_last.store(nullptr, std::memory_order_release);
    m_indexes.clear();
}

}  // namespace workcal

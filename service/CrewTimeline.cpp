/*
 * Lays the common pieces of successive chunks end to end with running totals of work, so that
 * questions about working time take binary searches, not a walk over spans. Before turns a moment
 * into the work done by then; After and Back move that total by some work and have reach turn it
 * back into a moment. Chunks must be appended in time order, since the searches need ascending
 * entries.
 */
#include "service/CrewTimeline.h"

#include <algorithm>

namespace workcal {

namespace worktime::crew {

void CCrewTimeline::Append(const Lane& chunk) {
    for (const Piece& piece : chunk.pieces) {
        Entry e{piece.begin,
                piece.end,
                piece.period,
                static_cast<std::uint32_t>(m_spans.size()),
                piece.count,
                m_total,
                0,
                0};
        for (std::uint32_t i = 0; i < piece.count; ++i) {
            const Span& s = chunk.spans[piece.first + i];
            m_spans.push_back(s);
            // Counted from the entry's own start, so joining two timelines can copy these values
            // unchanged.
            m_spanBefore.push_back(e.work);
            e.work += s.end - s.start;
        }
        m_total += piece.Periodic() ? e.work * piece.Periods() : e.work;
        e.after = m_total;
        m_entries.push_back(e);
        m_end = piece.end;
    }
}

void CCrewTimeline::Append(const CCrewTimeline& later) {
    const auto shift = static_cast<std::uint32_t>(m_spans.size());
    for (Entry e : later.m_entries) {
        // Span indexes and totals move up by what this timeline already holds; moments are
        // absolute and stay.
        e.first += shift;
        e.before += m_total;
        e.after += m_total;
        m_entries.push_back(e);
    }
    m_spans.insert(m_spans.end(), later.m_spans.begin(), later.m_spans.end());
    m_spanBefore.insert(m_spanBefore.end(), later.m_spanBefore.begin(), later.m_spanBefore.end());
    m_total += later.m_total;
    m_end = later.m_end;
}

const CCrewTimeline::Entry& CCrewTimeline::entryAt(Seconds x) const {
    auto it = std::upper_bound(m_entries.begin(), m_entries.end(), x,
                               [](Seconds v, const Entry& e) { return v < e.begin; });
    // x must not lie before the first entry, or there is nothing to step back to; Before and
    // IsWorking turn moments before m_begin away first.
    return *(it - 1);
}

Seconds CCrewTimeline::within(const Entry& e, Seconds r) const {
    const Span* first = m_spans.data() + e.first;
    const Span* last = first + e.count;
    const Span* s = std::partition_point(first, last, [r](const Span& x) { return x.end <= r; });
    if (s == last) {
        return e.work;
    }
    // The max covers a moment in a gap. With spans [9, 12) and [13, 17), r = 15 gives 3 + 2 = 5,
    // and r = 12 gives 3 + 0.
    return m_spanBefore[static_cast<size_t>(s - m_spans.data())] +
           std::max<Seconds>(0, r - s->start);
}

Seconds CCrewTimeline::reach(const Entry& e, Seconds work, bool atEnd) const {
    const Seconds* before = m_spanBefore.data() + e.first;
    const Span* spans = m_spans.data() + e.first;
    // The span in which the work is reached: the first whose end comes at or after it (atEnd),
    // or strictly after it.
    size_t lo = 0;
    size_t hi = e.count;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const Seconds reached = before[mid] + (spans[mid].end - spans[mid].start);
        if (atEnd ? reached >= work : reached > work) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    // With spans [9, 12) and [13, 17), work 3 gives 12 when atEnd and 13 otherwise. `work` must be
    // 1 to e.work when atEnd, 0 to e.work - 1 if not, or `lo` runs past the last span.
    return spans[lo].start + (work - before[lo]);
}

Seconds CCrewTimeline::Before(Seconds x) const {
    if (x >= m_end) {
        return m_total;
    }
    if (x <= m_begin) {
        return 0;
    }
    const Entry& e = entryAt(x);
    if (e.period == 0) {
        return e.before + within(e, x);
    }
    // Spans are stored for the first period alone, so x is moved back into it by whole periods.
    const Seconds periods = (x - e.begin) / e.period;
    return e.before + periods * e.work + within(e, x - periods * e.period);
}

std::optional<Seconds> CCrewTimeline::After(Seconds x, Seconds work) const {
    const Seconds target = Before(x) + work;
    if (target > m_total) {
        return std::nullopt;
    }
    // The first entry by whose end the target is reached.
    auto it = std::partition_point(m_entries.begin(), m_entries.end(),
                                   [target](const Entry& e) { return e.after < target; });
    const Entry& e = *it;
    Seconds rest = target - e.before;  // >= 1
    Seconds shift = 0;
    if (e.period != 0) {
        // The - 1 keeps an exact multiple in the period that completes it: with 40 per period, a
        // rest of 80 passes 1 period and leaves 40, the end of the second period's work.
        const Seconds periods = (rest - 1) / e.work;
        rest -= periods * e.work;
        shift = periods * e.period;
    }
    return reach(e, rest, true) + shift;
}

std::optional<Seconds> CCrewTimeline::Back(Seconds x, Seconds work) const {
    const Seconds target = Before(x) - work;
    if (target < 0) {
        return std::nullopt;
    }
    // The first entry that holds working time beyond the target.
    auto it = std::partition_point(m_entries.begin(), m_entries.end(),
                                   [target](const Entry& e) { return e.after <= target; });
    const Entry& e = *it;
    Seconds rest = target - e.before;  // >= 0
    Seconds shift = 0;
    if (e.period != 0) {
        // Here an exact multiple goes on to the next period: with 40 per period, a rest of 80
        // passes 2 and leaves 0, the start of the third period's first span. e.work is not 0, as
        // the entry ends beyond the target.
        const Seconds periods = rest / e.work;
        rest -= periods * e.work;
        shift = periods * e.period;
    }
    return reach(e, rest, false) + shift;
}

bool CCrewTimeline::IsWorking(Seconds t) const {
    if (t < m_begin || t >= m_end) {
        return false;
    }
    const Entry& e = entryAt(t);
    const Seconds r = e.period == 0 ? t : t - (t - e.begin) / e.period * e.period;
    const Span* first = m_spans.data() + e.first;
    const Span* last = first + e.count;
    const Span* s = std::partition_point(first, last, [r](const Span& x) { return x.end <= r; });
    return s != last && s->start <= r;
}

}  // namespace worktime::crew

}  // namespace workcal

/*
 * Finds the time in which at least K sources work, one chunk of the line at a time. NextChunk
 * picks the chunk's end, has combineChunk do the work, then sizes the next chunk by the spans that
 * came back. combineChunk walks the sources, each into its own lane, and moves one moment forward
 * through all lanes together: at each stop it combines either a single period that repeats or a
 * plain window. gather cuts the lanes' spans to that window, and combine reads what gather left.
 * ClosePlain and ClosePeriodic turn spans put into a lane into its pieces.
 */
#include "service/CrewSweep.h"

#include <algorithm>
#include <limits>

namespace workcal {

namespace worktime::crew {

namespace {

// Appends [start, end) to `out`, extending its last span when they touch or overlap.
void Push(std::vector<Span>& out, Seconds start, Seconds end) {
    // Looks at the last span alone, so starts must come in ascending order. The max keeps a span
    // that holds the new one: [0, 10), then [2, 5), stays [0, 10).
    if (!out.empty() && out.back().end >= start) {
        out.back().end = std::max(out.back().end, end);
    } else {
        out.push_back({start, end});
    }
}

// Sorts spans[first..] by their starts and merges those that overlap or touch, in place.
void Normalize(std::vector<Span>& spans, std::uint32_t first) {
    const auto begin = spans.begin() + first;
    // Mostly they come in order and apart already.
    bool apart = true;
    for (auto it = begin; apart && it != spans.end() && it + 1 != spans.end(); ++it) {
        apart = it->end < (it + 1)->start;
    }
    if (apart) {
        return;
    }
    if (!std::is_sorted(begin, spans.end(),
                        [](const Span& a, const Span& b) { return a.start < b.start; })) {
        std::sort(begin, spans.end(),
                  [](const Span& a, const Span& b) { return a.start < b.start; });
    }
    // `kept` never passes `it`, so writing in place loses nothing unread: [0, 5), [3, 8), [8, 9)
    // become [0, 9).
    auto kept = begin;
    for (auto it = begin; it != spans.end(); ++it) {
        if (kept != begin && (kept - 1)->end >= it->start) {
            (kept - 1)->end = std::max((kept - 1)->end, it->end);
        } else {
            *kept++ = *it;
        }
    }
    spans.erase(kept, spans.end());
}

// The spans of both lists (each ascending, disjoint and not touching) that lie in both,
// appended to `out`.
void Intersect(const std::vector<Span>& a, const std::vector<Span>& b, std::vector<Span>& out) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const Seconds start = std::max(a[i].start, b[j].start);
        const Seconds end = std::min(a[i].end, b[j].end);
        if (start < end) {
            out.push_back({start, end});  // two such never touch: each list's spans do not
        }
        // The span that ends first can meet nothing further in the other list, so its list moves
        // on: [0, 10) against [2, 4) and [6, 12) stays to give [6, 10) as well.
        if (a[i].end < b[j].end) {
            ++i;
        } else {
            ++j;
        }
    }
}

// The spans that lie in either list, appended to `out` (never joined with what it held).
void Unite(const std::vector<Span>& a, const std::vector<Span>& b, std::vector<Span>& out) {
    const size_t held = out.size();
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        const bool fromA = j == b.size() || (i < a.size() && a[i].start < b[j].start);
        const Span& s = fromA ? a[i++] : b[j++];
        // `held` keeps an earlier piece's last span from growing: spans may touch across a piece's
        // edge, and a piece finds its own by index.
        if (out.size() > held && out.back().end >= s.start) {
            out.back().end = std::max(out.back().end, s.end);
        } else {
            out.push_back(s);
        }
    }
}

}  // namespace

void Lane::ClosePlain(Seconds begin, Seconds end, std::uint32_t first, Seconds period) {
    Normalize(spans, first);
    if (begin >= end) {
        spans.resize(first);
        return;
    }
    const auto n = static_cast<std::uint32_t>(spans.size());
    // A periodic piece made here has at least three periods, so a shorter stretch cannot hold one.
    if (period == 0 || n - first < 6 || end - begin < 3 * period) {
        pieces.push_back({begin, end, 0, first, n - first});
        return;
    }
    // Repetition: from a span i on, the m spans of one period recur a period later, again and
    // again. The periodic piece begins at span i's start, so that its first period holds spans
    // i..i+m and none of them touches the next period's.
    std::vector<Span>& found = scratch;
    // The search reads a copy, since `spans` is rebuilt from `first` on with one period's spans in
    // place of the repeats.
    found.assign(spans.begin() + first, spans.end());
    spans.resize(first);
    Seconds plainBegin = begin;
    auto plainFirst = first;
    std::uint32_t i = 0;
    const auto count = static_cast<std::uint32_t>(found.size());
    while (i < count) {
        const Seconds start = found[i].start;
        const auto m =
            static_cast<std::uint32_t>(std::partition_point(found.begin() + i, found.end(),
                                                            [start, period](const Span& x) {
                                                                return x.start < start + period;
                                                            }) -
                                       (found.begin() + i));
        std::uint32_t x = i;
        while (x + m < count && found[x + m].start == found[x].start + period &&
               found[x + m].end == found[x].end + period) {
            ++x;
        }
        // The x - i spans that have a copy, and the last m copies, follow the pattern: m = 2 with
        // 5 matches makes 7 spans, so 3 whole periods. The second bound keeps the piece from
        // ending after `end`.
        Seconds periods = std::min<Seconds>((x - i + m) / m, (end - start) / period);
        const std::uint32_t after = i + static_cast<std::uint32_t>(periods) * m;
        // A further span that starts before the last period is over breaks the pattern, so that
        // period is no true repeat and is left out.
        if (after < count && found[after].start < start + periods * period) {
            --periods;
        }
        // Too few repeats: span i joins the plain piece being gathered, and the next span is tried
        // as a beginning.
        if (periods < 3) {
            spans.push_back(found[i++]);
            continue;
        }
        // Added even when it holds no spans, since the pieces must tile the stretch.
        if (plainBegin < start) {
            pieces.push_back({plainBegin, start, 0, plainFirst,
                              static_cast<std::uint32_t>(spans.size()) - plainFirst});
        }
        const auto periodFirst = static_cast<std::uint32_t>(spans.size());
        spans.insert(spans.end(), found.begin() + i, found.begin() + i + m);
        pieces.push_back({start, start + periods * period, period, periodFirst, m});
        i += static_cast<std::uint32_t>(periods) * m;
        plainBegin = start + periods * period;
        plainFirst = static_cast<std::uint32_t>(spans.size());
    }
    if (plainBegin < end) {
        pieces.push_back({plainBegin, end, 0, plainFirst,
                          static_cast<std::uint32_t>(spans.size()) - plainFirst});
    }
}

void Lane::ClosePeriodic(Seconds begin, Seconds period, Seconds periods, std::uint32_t first) {
    Normalize(spans, first);
    pieces.push_back({begin, begin + period * periods, period, first,
                      static_cast<std::uint32_t>(spans.size() - first)});
}

void AppendSpansWithin(const Lane& lane, const Piece& piece, Seconds a, Seconds b,
                       std::vector<Span>& out) {
    const Seconds lo = std::max(a, piece.begin);
    const Seconds hi = std::min(b, piece.end);
    if (lo >= hi || piece.count == 0) {
        return;
    }
    const Span* spans = lane.spans.data() + piece.first;
    const Span* last = spans + piece.count;
    if (!piece.Periodic()) {
        // Ends ascend as starts do in disjoint spans, so a binary search finds both edges.
        const Span* s =
            std::partition_point(spans, last, [lo](const Span& x) { return x.end <= lo; });
        const Span* e = std::partition_point(s, last, [hi](const Span& x) { return x.start < hi; });
        if (s == e) {
            return;
        }
        // Only the first may touch what `out` holds (spans of a piece never touch each other),
        // only the first and the last need cutting.
        Push(out, std::max(s->start, lo), std::min(s->end, hi));
        if (e - s > 1) {
            out.insert(out.end(), s + 1, e);
            out.back().end = std::min(out.back().end, hi);
        }
        return;
    }
    const Seconds period = piece.period;
    // Begins at the period that holds `lo`: with a period of 7 days from day 0 and `lo` on day 10,
    // the first shift is 7 days.
    for (Seconds shift = (lo - piece.begin) / period * period; piece.begin + shift < hi;
         shift += period) {
        for (const Span* s = spans; s != last; ++s) {
            const Seconds start = s->start + shift;
            const Seconds end = s->end + shift;
            if (end <= lo) {
                continue;
            }
            if (start >= hi) {
                break;
            }
            // Push is needed here, as work up to the end of one period and from the start of the
            // next must come out as one span.
            Push(out, std::max(start, lo), std::min(end, hi));
        }
    }
}

Seconds WorkOf(const Lane& lane, const Piece& piece) {
    Seconds sum = 0;
    for (std::uint32_t i = 0; i < piece.count; ++i) {
        const Span& s = lane.spans[piece.first + i];
        sum += s.end - s.start;
    }
    return piece.Periodic() ? sum * piece.Periods() : sum;
}

// The lists take their size from m_sources, which is declared and so initialized before them;
// `sources` has been moved from by then.
CCommonSweep::CCommonSweep(std::vector<CSource*> sources, int atLeast, Seconds from, Seconds to,
                           SweepTuning tuning)
    : m_sources(std::move(sources)),
      m_atLeast(atLeast),
      m_next(from),
      m_to(to),
      m_chunk(std::max(tuning.firstChunk, tuning.chunkAlign)),
      m_tuning(tuning),
      m_lanes(m_sources.size()),
      m_at(m_sources.size()),
      m_ahead(m_sources.size()),
      m_gathered(m_sources.size()) {}

CCommonSweep::~CCommonSweep() = default;

bool CCommonSweep::NextChunk(Lane& out) {
    out.Clear();
    if (m_next >= m_to) {
        return false;
    }
    const Seconds align = m_tuning.chunkAlign;
    auto floorTo = [align](Seconds x) {
        // Division rounds toward zero, so a negative x off a boundary needs one less: with an
        // align of 86400, -1 gives -86400, while -86400 stays.
        const Seconds q = x / align - (x % align != 0 && x < 0 ? 1 : 0);
        return q * align;
    };
    Seconds end = floorTo(m_next + m_chunk);
    if (end <= m_next) {
        end = floorTo(m_next) + align;
    }
    end = std::min(end, m_to);
    combineChunk(m_next, end, out);
    m_next = end;

    // The next chunk holds about spansPerChunk spans if the line goes on as dense as this one.
    size_t spans = 0;
    // A periodic piece counts for one period's spans, so long unbroken patterns let the chunks
    // grow.
    for (const Lane& lane : m_lanes) {
        spans += lane.spans.size();
    }
    const Seconds grown = m_chunk > std::numeric_limits<Seconds>::max() / 8
                              ? std::numeric_limits<Seconds>::max()
                              : m_chunk * 8;
    if (spans == 0) {
        m_chunk = grown;
    } else {
        // Computed in doubles because the product could overflow an integer. 131072 spans in 366
        // days against a target of 65536 halve the length to 183 days.
        const double fitting = static_cast<double>(m_chunk) *
                               static_cast<double>(m_tuning.spansPerChunk) /
                               static_cast<double>(spans);
        m_chunk = fitting >= static_cast<double>(grown)
                      ? grown
                      : std::max(static_cast<Seconds>(fitting), align);
    }
    return true;
}

void CCommonSweep::combineChunk(Seconds begin, Seconds end, Lane& out) {
    for (size_t i = 0; i < m_sources.size(); ++i) {
        m_lanes[i].Clear();
        m_sources[i]->Walk(begin, end, m_lanes[i]);
        m_at[i] = 0;
    }
    Seconds t = begin;
    while (t < end) {
        Seconds first = end;
        for (size_t i = 0; i < m_lanes.size(); ++i) {
            const std::vector<Piece>& pieces = m_lanes[i].pieces;
            // Needs no bound because a lane's pieces tile the chunk: while t < end, one of them
            // ends after t. A Walk that stopped short of `end` would send this past the last
            // piece.
            while (pieces[m_at[i]].end <= t) {
                ++m_at[i];
            }
            first = std::min(first, pieces[m_at[i]].end);
        }
        Seconds until = 0;
        const auto firstSpan = static_cast<std::uint32_t>(out.spans.size());
        if (const Seconds period = commonPeriod(m_at, t, until)) {
            const Seconds periods = (until - t) / period;
            // t may lie anywhere in the sources' own periods, as one period from any moment holds
            // the whole pattern. Work that goes on across t is cut in two, a part at each edge.
            // What remains after the whole periods is left to the next turn.
            gather(t, t + period);
            combine(out.spans);
            out.pieces.push_back({t, t + periods * period, period, firstSpan,
                                  static_cast<std::uint32_t>(out.spans.size() - firstSpan)});
            t += periods * period;
        } else {
            const Seconds windowEnd = plainWindowEnd(first, end);
            // With too few sources at work nothing is gathered, yet the piece is still added
            // below, empty, so that the pieces tile the chunk.
            if (lanesAtWork(windowEnd) >= static_cast<size_t>(m_atLeast)) {
                gather(t, windowEnd);
                combine(out.spans);
            }
            out.pieces.push_back({t, windowEnd, 0, firstSpan,
                                  static_cast<std::uint32_t>(out.spans.size() - firstSpan)});
            t = windowEnd;
        }
    }
}

Seconds CCommonSweep::commonPeriod(const std::vector<size_t>& at, Seconds t, Seconds& until) const {
    Seconds period = 0;
    until = std::numeric_limits<Seconds>::max();
    for (size_t i = 0; i < m_lanes.size(); ++i) {
        const Piece& piece = m_lanes[i].pieces[at[i]];
        until = std::min(until, piece.end);
        if (!piece.Periodic()) {
            if (piece.count == 0) {
                continue;  // no work at all repeats with any period
            }
            return 0;
        }
        if (period != 0 && piece.period != period) {
            return 0;
        }
        period = piece.period;
    }
    // If all pieces are plain and empty, `period` is still 0 and the stretch is combined as plain.
    // Otherwise whole periods count: 20 days left of a weekly pattern make 2, short of the default
    // 3.
    return period != 0 && (until - t) / period >= m_tuning.periodsWorthIt ? period : 0;
}

Seconds CCommonSweep::plainWindowEnd(Seconds first, Seconds chunkEnd) {
    Seconds windowEnd = first;
    // Looks ahead on a copy, since lanesAtWork and gather still need m_at at the window's start.
    m_ahead = m_at;
    while (windowEnd < chunkEnd) {
        Seconds next = chunkEnd;
        for (size_t i = 0; i < m_lanes.size(); ++i) {
            const std::vector<Piece>& pieces = m_lanes[i].pieces;
            while (pieces[m_ahead[i]].end <= windowEnd) {
                ++m_ahead[i];
            }
            next = std::min(next, pieces[m_ahead[i]].end);
        }
        Seconds until = 0;
        // Trying piece edges is enough: between them the pieces stay the same and the periods left
        // grow fewer.
        if (commonPeriod(m_ahead, windowEnd, until) != 0) {
            break;
        }
        windowEnd = next;
    }
    return windowEnd;
}

size_t CCommonSweep::lanesAtWork(Seconds b) const {
    size_t working = 0;
    for (size_t i = 0; i < m_lanes.size(); ++i) {
        const Lane& lane = m_lanes[i];
        // A lane counts once, at its first piece with spans. Those spans may lie outside the
        // window, so the count is an upper bound: below K it rules out common time, from K on it
        // proves nothing.
        for (size_t p = m_at[i]; p < lane.pieces.size() && lane.pieces[p].begin < b; ++p) {
            if (lane.pieces[p].count > 0) {
                ++working;
                break;
            }
        }
    }
    return working;
}

void CCommonSweep::gather(Seconds a, Seconds b) {
    for (size_t i = 0; i < m_lanes.size(); ++i) {
        std::vector<Span>& out = m_gathered[i];
        out.clear();
        const Lane& lane = m_lanes[i];
        // Pieces come in order and touching spans are joined on the way, so work across a piece's
        // edge is one span, as Intersect needs.
        for (size_t p = m_at[i]; p < lane.pieces.size() && lane.pieces[p].begin < b; ++p) {
            AppendSpansWithin(lane, lane.pieces[p], a, b, out);
        }
    }
}

void CCommonSweep::combine(std::vector<Span>& out) {
    const size_t n = m_gathered.size();
    const auto k = static_cast<size_t>(m_atLeast);
    if (n == 1) {
        out.insert(out.end(), m_gathered[0].begin(), m_gathered[0].end());
        return;
    }
    if (k == n && n == 2) {
        Intersect(m_gathered[0], m_gathered[1], out);
        return;
    }
    if (k == n) {
        // All of them: the first's spans, narrowed by each other's in turn.
        m_scratch.clear();
        Intersect(m_gathered[0], m_gathered[1], m_scratch);
        // m_scratch holds the result so far. Swapping it into m_gathered[0] is fine, as gather
        // refills that list for the next window.
        for (size_t i = 2; i < n && !m_scratch.empty(); ++i) {
            m_gathered[0].swap(m_scratch);
            m_scratch.clear();
            Intersect(m_gathered[0], m_gathered[i], m_scratch);
        }
        out.insert(out.end(), m_scratch.begin(), m_scratch.end());
        return;
    }
    if (n == 2) {
        Unite(m_gathered[0], m_gathered[1], out);  // the last span of `out` is another piece's
        return;
    }
    // Count the sources at work from moment to moment: +1 at each start, -1 at each end (the
    // keys 2t + 1 and 2t), all changes at one moment taken together.
    m_events.clear();
    for (const std::vector<Span>& spans : m_gathered) {
        for (const Span& s : spans) {
            // The low bit tells a start from an end: [-2, 5) gives the keys -3 and 10, which
            // shifted right by one are -2 and 5 again.
            m_events.push_back(s.start * 2 + 1);
            m_events.push_back(s.end * 2);
        }
    }
    std::sort(m_events.begin(), m_events.end());
    // Cannot drop below zero: a span's start sorts before its own end, as start < end.
    size_t working = 0;
    Seconds openedAt = 0;
    for (size_t e = 0; e < m_events.size();) {
        const Seconds at = m_events[e] >> 1;  // floor: the keys of moments before 1970 too
        const bool wasCommon = working >= k;
        for (; e < m_events.size() && (m_events[e] >> 1) == at; ++e) {
            if ((m_events[e] & 1) != 0) {
                ++working;
            } else {
                --working;
            }
        }
        const bool isCommon = working >= k;
        // Judged after all changes at a moment: with K = 2, one source leaving at 100 as another
        // arrives keeps the count, and the span runs on. The count returns to 0 and K is at least
        // 1, so an open span is closed by the last event.
        if (!wasCommon && isCommon) {
            openedAt = at;
        } else if (wasCommon && !isCommon) {
            out.push_back({openedAt, at});
        }
    }
}

}  // namespace worktime::crew

}  // namespace workcal

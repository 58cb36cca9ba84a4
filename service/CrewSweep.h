// The common working time of a crew (internal to the library; not installed): the time in which
// at least K of N sources work, found by sweeping their working time along one time line of
// whole seconds.
//
// A source is one calendar's working time on that line: for a floating calendar the wall-clock
// seconds of its walk (EpochSecondsOf the walk's date and second), for a zoned one the UTC
// seconds of its zoned walk. Asked for a stretch of the line, a source gives pieces that tile
// it: a plain piece lists every span worked in it; a periodic piece gives the spans of one
// period (a week) that repeats unchanged, which is what a calendar's weekly pattern between its
// exceptions is. The sweep asks every source for the same stretch (a chunk, sized so that it
// holds a bounded number of spans) and combines them piece by piece: where every source stays
// in a periodic piece for some periods, it combines one period and repeats the result, so that
// a long horizon costs what its exceptions cost, not what its weeks do. Elsewhere it combines
// the spans themselves, as far ahead as that goes on.
//
// The combination at a moment counts the sources that work at it: a source works at t when t
// lies in one of its spans, [start, end). The common time is where the count is at least K, as
// maximal spans (spans that touch or overlap are one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace workcal {

namespace worktime::crew {

using Seconds = std::int64_t;

inline constexpr Seconds kWeekSeconds = 7 * 86400;

// [start, end), start < end.
struct Span {
    Seconds start;
    Seconds end;
    bool operator==(const Span&) const = default;
};

// A stretch [begin, end) of the line and the spans worked in it, spans[first, first + count) of
// its lane. Plain (period 0): every span of the stretch. Periodic: the spans of the stretch's
// first period, [begin, begin + period), which repeat every period up to `end` (a whole number
// of periods from `begin`). Spans are ascending and disjoint, and none touches another but
// across the edge of a period or of a piece.
struct Piece {
    Seconds begin;
    Seconds end;
    Seconds period;  // 0: plain
    std::uint32_t first;
    std::uint32_t count;

    bool Periodic() const { return period > 0; }
    Seconds Periods() const { return (end - begin) / period; }
};

// Pieces that tile a stretch, in order, and their spans.
struct Lane {
    std::vector<Piece> pieces;
    std::vector<Span> spans;
    std::vector<Span> scratch;  // ClosePlain's, kept for the next one

    void Clear() {
        pieces.clear();
        spans.clear();
    }
    // Sorts spans[first..] and merges those that overlap or touch, then ends them with a piece
    // [begin, end) that holds them (nothing for an empty stretch). Given a period, where spans
    // repeat with it for some periods in a row (a calendar's nights that the walk joins week to
    // week), those periods become a periodic piece.
    void ClosePlain(Seconds begin, Seconds end, std::uint32_t first, Seconds period = 0);
    // A periodic piece of `periods` periods from `begin`; its spans are spans[first..], sorted
    // and merged first (they lie in the first period).
    void ClosePeriodic(Seconds begin, Seconds period, Seconds periods, std::uint32_t first);
};

// One calendar's working time on the line.
class CSource {
public:
    virtual ~CSource() = default;
    // Appends to `lane` the pieces that tile [from, to) (from < to) with their spans.
    virtual void Walk(Seconds from, Seconds to, Lane& lane) = 0;
};

// How the sweep cuts its work; tests make the numbers small to reach every path.
struct SweepTuning {
    Seconds firstChunk = 366 * 86400;     // the length of the first chunk
    Seconds chunkAlign = 86400;           // chunks end on multiples of it (dates, on both lines)
    std::size_t spansPerChunk = 1 << 16;  // what a chunk should hold, all sources together
    Seconds periodsWorthIt = 3;           // periods in a row that make a periodic combination
};

// The common time of the sources over [from, to): its pieces, chunk by chunk.
class CCommonSweep {
public:
    // `sources` are not owned; 1 <= atLeast <= sources.size().
    CCommonSweep(std::vector<CSource*> sources, int atLeast, Seconds from, Seconds to,
                 SweepTuning tuning = {});
    CCommonSweep(const CCommonSweep&) = delete;
    CCommonSweep& operator=(const CCommonSweep&) = delete;
    ~CCommonSweep();

    // Fills `out` (cleared first) with the common pieces of the next chunk, which tile it (the
    // first begins at `from`, each chunk where the last ended, the last ends at `to`); false,
    // and `out` empty, when all of [from, to) is done.
    bool NextChunk(Lane& out);

private:
    void combineChunk(Seconds begin, Seconds end, Lane& out);
    // The end of a window of plain combination from the sweep's moment, whose pieces end at
    // `first` at the earliest: the first piece edge from which a periodic combination is worth
    // it, or the chunk's end.
    Seconds plainWindowEnd(Seconds first, Seconds chunkEnd);
    // The period all sources repeat with at `t`, for at least periodsWorthIt periods from it
    // (the earliest piece end in `until`); 0 when there is none.
    Seconds commonPeriod(const std::vector<std::size_t>& at, Seconds t, Seconds& until) const;
    // The sources with spans in pieces that overlap [the sweep's moment, b): the others do not
    // work there, and with fewer than K at work nothing is common.
    size_t lanesAtWork(Seconds b) const;
    // Each source's spans inside [a, b), into m_gathered.
    void gather(Seconds a, Seconds b);
    // The common spans of m_gathered, appended to `out`.
    void combine(std::vector<Span>& out);

    std::vector<CSource*> m_sources;
    const int m_atLeast;
    Seconds m_next;  // where the next chunk begins
    const Seconds m_to;
    Seconds m_chunk;  // the length of the next chunk
    const SweepTuning m_tuning;
    std::vector<Lane> m_lanes;                  // each source's pieces of the chunk
    std::vector<std::size_t> m_at;              // each lane's piece that holds the sweep's moment
    std::vector<std::size_t> m_ahead;           // the same, for looking ahead
    std::vector<std::vector<Span>> m_gathered;  // each source's spans of a window
    std::vector<Seconds> m_events;              // scratch of the general combination
    std::vector<Span> m_scratch;                // scratch of the intersection
};

// The spans of `piece` (of `lane`) inside [a, b), clipped, appended to `out`; one that touches
// the last span of `out` extends it.
void AppendSpansWithin(const Lane& lane, const Piece& piece, Seconds a, Seconds b,
                       std::vector<Span>& out);

// The working seconds of a piece.
Seconds WorkOf(const Lane& lane, const Piece& piece);

}  // namespace worktime::crew

}  // namespace workcal

// The crew's sweep and its kept working time, on made-up sources over a short line, against
// counting second by second. The sources repeat with short periods and the sweep is tuned to
// small chunks, so that every path (plain and periodic windows, chunk edges, pieces cut at a
// chunk's edge, spans that touch across periods) is taken many times.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "service/CrewSources.h"
#include "service/CrewSweep.h"
#include "service/CrewTimeline.h"
#include "support/WorkingTimeReference.h"

namespace workcal {

namespace worktime::crew {
void PrintTo(const Span& s, std::ostream* os) {
    *os << "[" << s.start << ", " << s.end << ")";
}
}  // namespace worktime::crew

namespace {

using worktime::crew::CCommonSweep;
using worktime::crew::CCrewTimeline;
using worktime::crew::CLaneBuilder;
using worktime::crew::CSource;
using worktime::crew::kWeekSeconds;
using worktime::crew::Lane;
using worktime::crew::Piece;
using worktime::crew::Seconds;
using worktime::crew::Span;
using worktime::crew::SweepTuning;
using worktime::crew::WeekRun;

// A source's working time, decided once: pieces that tile the line, each plain or periodic.
struct ScriptPiece {
    Seconds begin;
    Seconds end;
    Seconds period;           // 0: plain
    std::vector<Span> spans;  // absolute; of the first period when periodic
};

class ScriptedSource final : public CSource {
public:
    ScriptedSource(std::mt19937& rng, Seconds begin, Seconds end, Seconds period)
        : m_detect(rng() % 2 == 0 ? period : 0), m_raw(rng() % 2 == 0), m_merge(rng() % 2 == 0) {
        Seconds at = begin;
        while (at < end) {
            ScriptPiece piece;
            piece.begin = at;
            const bool periodic = rng() % 3 != 0;
            if (periodic) {
                piece.period = period;
                const Seconds periods = 1 + static_cast<Seconds>(rng() % 12);
                piece.end = std::min(end, at + periods * period);
                piece.end = at + std::max<Seconds>(1, (piece.end - at) / period) * period;
                if (piece.end > end) {
                    piece.period = 0;
                    piece.end = end;
                }
            } else {
                piece.period = 0;
                piece.end = std::min(end, at + 1 + static_cast<Seconds>(rng() % (3 * period)));
            }
            const Seconds span = piece.period != 0 ? piece.period : piece.end - piece.begin;
            // Spans in [begin, begin + span): often one from the very start or to the very end,
            // so that they touch across periods and pieces.
            Seconds cursor = piece.begin + (rng() % 3 == 0 ? 0 : static_cast<Seconds>(rng() % 4));
            while (cursor < piece.begin + span && rng() % 5 != 0) {
                const Seconds length = 1 + static_cast<Seconds>(rng() % 6);
                const Seconds stop = std::min(piece.begin + span, cursor + length);
                piece.spans.push_back({cursor, stop});
                cursor = stop + 1 + static_cast<Seconds>(rng() % 5);
            }
            if (rng() % 4 == 0 && !piece.spans.empty()) {
                piece.spans.back().end = piece.begin + span;
            }
            m_pieces.push_back(piece);
            at = piece.end;
        }
    }

    bool Working(Seconds t) const {
        for (const ScriptPiece& p : m_pieces) {
            if (t >= p.begin && t < p.end) {
                const Seconds r = p.period != 0 ? t - (t - p.begin) / p.period * p.period : t;
                for (const Span& s : p.spans) {
                    if (s.start <= r && r < s.end) {
                        return true;
                    }
                }
            }
        }
        return false;
    }

    // The script cut to [from, to): a periodic piece keeps its whole periods inside, and what
    // lies beyond them becomes plain. Sources that merge give what lies between periodic pieces
    // as one plain piece, and some periodic pieces of the script as plain spans too, so that the
    // lane finds the repetition in them (up to where something else begins).
    void Walk(Seconds from, Seconds to, Lane& lane) override {
        m_pending = false;
        for (size_t k = 0; k < m_pieces.size(); ++k) {
            const ScriptPiece& p = m_pieces[k];
            const Seconds lo = std::max(from, p.begin);
            const Seconds hi = std::min(to, p.end);
            if (lo >= hi) {
                continue;
            }
            if (p.period == 0 || (m_merge && k % 2 == 0)) {
                plain(p, lo, hi, lane);
                continue;
            }
            const Seconds first = p.begin + (lo - p.begin + p.period - 1) / p.period * p.period;
            const Seconds last = p.begin + (hi - p.begin) / p.period * p.period;
            if (last - first < p.period) {
                plain(p, lo, hi, lane);
                continue;
            }
            plain(p, lo, first, lane);
            closePlain(lane);
            const auto start = static_cast<std::uint32_t>(lane.spans.size());
            const Seconds shift = first - p.begin;
            for (const Span& s : p.spans) {
                lane.spans.push_back({s.start + shift, s.end + shift});
            }
            // Out of order on purpose: the lane sorts them.
            std::reverse(lane.spans.begin() + start, lane.spans.end());
            lane.ClosePeriodic(first, p.period, (last - first) / p.period, start);
            plain(p, last, hi, lane);
        }
        closePlain(lane);
    }

private:
    void plain(const ScriptPiece& p, Seconds lo, Seconds hi, Lane& lane) {
        if (lo >= hi) {
            return;
        }
        if (!m_pending) {
            m_pending = true;
            m_pendingFrom = lo;
            m_pendingFirst = static_cast<std::uint32_t>(lane.spans.size());
        }
        m_pendingTo = hi;
        Piece whole{p.begin, p.end, p.period, 0, static_cast<std::uint32_t>(p.spans.size())};
        Lane script;
        script.spans = p.spans;
        std::vector<Span> spans;
        worktime::crew::AppendSpansWithin(script, whole, lo, hi, spans);
        if (m_raw) {
            // As a walk of odd stored lists gives them: split where they touch, overlapping,
            // out of order. The lane sorts and merges them.
            std::vector<Span> raw;
            for (const Span& span : spans) {
                const Seconds middle = span.start + (span.end - span.start) / 2;
                if (middle > span.start) {
                    raw.push_back({span.start, middle});
                    raw.push_back({middle, span.end});
                    if (raw.size() % 3 == 0) {
                        raw.push_back({middle, span.end});
                    }
                } else {
                    raw.push_back(span);
                }
            }
            std::reverse(raw.begin(), raw.end());
            spans = raw;
        }
        lane.spans.insert(lane.spans.end(), spans.begin(), spans.end());
        if (!m_merge) {
            closePlain(lane);
        }
    }

    void closePlain(Lane& lane) {
        if (m_pending) {
            lane.ClosePlain(m_pendingFrom, m_pendingTo, m_pendingFirst, m_detect);
            m_pending = false;
        }
    }

    std::vector<ScriptPiece> m_pieces;
    Seconds m_detect;        // the period that plain pieces are searched for, or 0
    bool m_raw;              // plain pieces' spans are given as a walk may give them
    bool m_merge;            // what lies between periodic pieces is one plain piece
    bool m_pending = false;  // a plain piece is being gathered: [m_pendingFrom, m_pendingTo)
    Seconds m_pendingFrom = 0;
    Seconds m_pendingTo = 0;
    std::uint32_t m_pendingFirst = 0;
};

// The spans of the pieces, touching ones joined.
std::vector<Span> Joined(const Lane& lane) {
    std::vector<Span> out;
    for (const Piece& piece : lane.pieces) {
        const Seconds periods = piece.Periodic() ? piece.Periods() : 1;
        for (Seconds k = 0; k < periods; ++k) {
            for (std::uint32_t i = 0; i < piece.count; ++i) {
                Span s = lane.spans[piece.first + i];
                s.start += k * piece.period;
                s.end += k * piece.period;
                if (!out.empty() && out.back().end == s.start) {
                    out.back().end = s.end;
                } else {
                    out.push_back(s);
                }
            }
        }
    }
    return out;
}

// Checks what the lane says of its own pieces: they tile [from, to), their spans lie inside
// and in order.
void ExpectWellFormed(const Lane& lane, Seconds from, Seconds to) {
    Seconds at = from;
    for (const Piece& piece : lane.pieces) {
        ASSERT_EQ(piece.begin, at);
        ASSERT_LT(piece.begin, piece.end);
        const Seconds stretch = piece.Periodic() ? piece.period : piece.end - piece.begin;
        if (piece.Periodic()) {
            ASSERT_EQ((piece.end - piece.begin) % piece.period, 0);
        }
        Seconds last = piece.begin - 1;
        for (std::uint32_t i = 0; i < piece.count; ++i) {
            const Span& s = lane.spans[piece.first + i];
            ASSERT_LT(s.start, s.end);
            ASSERT_GT(s.start, last);  // ascending, neither overlapping nor touching
            ASSERT_LE(s.end, piece.begin + stretch);
            last = s.end;
        }
        at = piece.end;
    }
    ASSERT_EQ(at, to);
}

TEST(CrewSweep, CombinesMadeUpSourcesAsCountingSecondBySecondDoes) {
    long periodicPieces = 0;  // combined a period for many: the path this test is mostly about
    for (int seed = 0; seed < 12 * RandomSeeds(); ++seed) {
        std::mt19937 rng(static_cast<unsigned>(seed));
        const int n = 1 + seed % 12;
        const Seconds period = 5 + static_cast<Seconds>(rng() % 20);
        const Seconds from = -300 + static_cast<Seconds>(rng() % 100);
        const Seconds to = from + 200 + static_cast<Seconds>(rng() % 900);
        std::vector<ScriptedSource> sources;
        for (int i = 0; i < n; ++i) {
            sources.emplace_back(rng, from - 50, to + 50, period);
        }
        std::vector<CSource*> pointers;
        for (ScriptedSource& s : sources) {
            pointers.push_back(&s);
        }
        std::vector<int> count(static_cast<size_t>(to - from));
        for (ScriptedSource& s : sources) {
            // Each source's own lane of the period: well formed, its spans the source's time.
            Lane lane;
            s.Walk(from, to, lane);
            ExpectWellFormed(lane, from, to);
            std::vector<Span> working;
            for (Seconds t = from; t < to; ++t) {
                if (s.Working(t)) {
                    count[static_cast<size_t>(t - from)] += 1;
                    if (!working.empty() && working.back().end == t) {
                        ++working.back().end;
                    } else {
                        working.push_back({t, t + 1});
                    }
                }
            }
            ASSERT_EQ(Joined(lane), working);
        }
        for (int k = 1; k <= n; ++k) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(k) + " of " +
                         std::to_string(n));
            std::vector<Span> expected;
            for (Seconds t = from; t < to; ++t) {
                if (count[static_cast<size_t>(t - from)] >= k) {
                    if (!expected.empty() && expected.back().end == t) {
                        ++expected.back().end;
                    } else {
                        expected.push_back({t, t + 1});
                    }
                }
            }
            SweepTuning tuning;
            tuning.firstChunk = 1 + static_cast<Seconds>(rng() % 400);
            tuning.chunkAlign = 1 + static_cast<Seconds>(rng() % 7);
            tuning.spansPerChunk = 1 + rng() % 200;
            tuning.periodsWorthIt = 1 + static_cast<Seconds>(rng() % 3);
            CCommonSweep sweep(pointers, k, from, to, tuning);
            Lane all;
            Lane chunk;
            Seconds chunkBegin = from;
            CCrewTimeline timeline(from);
            while (sweep.NextChunk(chunk)) {
                ASSERT_FALSE(chunk.pieces.empty());
                const Seconds chunkEnd = chunk.pieces.back().end;
                ExpectWellFormed(chunk, chunkBegin, chunkEnd);
                chunkBegin = chunkEnd;
                timeline.Append(chunk);
                for (const Piece& p : chunk.pieces) {
                    periodicPieces += p.Periodic() ? 1 : 0;
                    Piece moved = p;
                    moved.first = static_cast<std::uint32_t>(all.spans.size());
                    all.spans.insert(all.spans.end(), chunk.spans.begin() + p.first,
                                     chunk.spans.begin() + p.first + p.count);
                    all.pieces.push_back(moved);
                }
            }
            ASSERT_EQ(chunkBegin, to);
            ASSERT_EQ(Joined(all), expected);

            // The kept working time: the sum up to every moment, where work runs out from every
            // moment, both ways, and whether work goes on at each.
            std::vector<Seconds> before(count.size() + 1, 0);
            for (size_t i = 0; i < count.size(); ++i) {
                before[i + 1] = before[i] + (count[i] >= k ? 1 : 0);
            }
            ASSERT_EQ(timeline.Total(), before.back());
            for (Seconds t = from; t <= to; ++t) {
                const auto i = static_cast<size_t>(t - from);
                ASSERT_EQ(timeline.Before(t), before[i]) << t;
                if (t < to) {
                    ASSERT_EQ(timeline.IsWorking(t), count[i] >= k) << t;
                }
                for (Seconds work : {Seconds{1}, Seconds{2}, Seconds{7}, Seconds{40}}) {
                    // The earliest moment with `work` more, the latest with `work` less.
                    std::optional<Seconds> after;
                    for (size_t j = i; j < before.size(); ++j) {
                        if (before[j] == before[i] + work) {
                            after = from + static_cast<Seconds>(j);
                            break;
                        }
                    }
                    std::optional<Seconds> back;
                    for (size_t j = i + 1; j-- > 0;) {
                        if (before[j] + work == before[i]) {
                            back = from + static_cast<Seconds>(j);
                            break;
                        }
                    }
                    ASSERT_EQ(timeline.After(t, work), after) << t << " + " << work;
                    ASSERT_EQ(timeline.Back(t, work), back) << t << " - " << work;
                }
            }
        }
    }
    EXPECT_GT(periodicPieces, 100 * RandomSeeds());
}

TEST(CrewSweep, KeptTimeJoinsStretchesSweptApart) {
    std::mt19937 rng(7);
    std::vector<ScriptedSource> sources;
    for (int i = 0; i < 3; ++i) {
        sources.emplace_back(rng, 0, 1000, 9);
    }
    std::vector<CSource*> pointers;
    for (ScriptedSource& s : sources) {
        pointers.push_back(&s);
    }
    auto swept = [&](Seconds from, Seconds to) {
        CCrewTimeline timeline(from);
        CCommonSweep sweep(pointers, 2, from, to);
        Lane chunk;
        while (sweep.NextChunk(chunk)) {
            timeline.Append(chunk);
        }
        return timeline;
    };
    const CCrewTimeline whole = swept(0, 1000);
    CCrewTimeline parts = swept(0, 317);
    parts.Append(swept(317, 640));
    parts.Append(swept(640, 1000));
    ASSERT_EQ(parts.Total(), whole.Total());
    for (Seconds t = 0; t <= 1000; ++t) {
        ASSERT_EQ(parts.Before(t), whole.Before(t)) << t;
        ASSERT_EQ(parts.After(t, 13), whole.After(t, 13)) << t;
        ASSERT_EQ(parts.Back(t, 13), whole.Back(t, 13)) << t;
    }
}

// What a calendar's walk gives (new intervals, extensions, runs of weeks, also runs whose last
// interval ends in the week after) becomes a lane that holds the same spans; a week that is one
// more period of the periodic piece before it (its first interval given alone, its rest as a
// run of one week) joins that piece, and one that differs in any interval does not.
TEST(CrewLaneBuilder, HoldsWhatTheWalkGaveAndTakesTheWeeksThatRepeatIntoOnePiece) {
    constexpr Seconds D = 86400;
    constexpr Seconds H = 3600;
    constexpr Seconds W = kWeekSeconds;
    struct Step {
        char what;  // 'a' add, 'e' extend, 'r' run
        Seconds start;
        Seconds end;  // of an add or an extension
        std::int64_t weeks;
        std::vector<Span> spans;  // of a run
    };
    auto shifted = [](std::vector<Span> spans, Seconds by, size_t from = 0) {
        spans.erase(spans.begin(), spans.begin() + static_cast<std::ptrdiff_t>(from));
        for (Span& s : spans) {
            s.start += by;
            s.end += by;
        }
        return spans;
    };
    const std::vector<Span> office = {
        {D + 8 * H, D + 12 * H}, {2 * D + 8 * H, 2 * D + 12 * H}, {3 * D + 8 * H, 3 * D + 12 * H}};
    std::vector<Span> nights;  // the week from its second interval on, each 20:00 to 02:00
    for (Seconds j = 0; j < 7; ++j) {
        nights.push_back({j * D + 20 * H, (j + 1) * D + 2 * H});
    }
    std::vector<Span> lastNights = nights;
    lastNights.back().end = W;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Seconds periodicWeeks;
    };
    const Case cases[] = {
        {"one more week of the run",
         {{'r', 0, 0, 3, office},
          {'a', 3 * W + office[0].start, 3 * W + office[0].end, 0, {}},
          {'r', 3 * W, 0, 1, shifted(office, 3 * W, 1)}},
         4},
        {"a week whose first interval differs",
         {{'r', 0, 0, 3, office},
          {'a', 3 * W + office[0].start + H, 3 * W + office[0].end, 0, {}},
          {'r', 3 * W, 0, 1, shifted(office, 3 * W, 1)}},
         3},
        {"a week whose rest differs",
         {{'r', 0, 0, 3, office},
          {'a', 3 * W + office[0].start, 3 * W + office[0].end, 0, {}},
          {'r', 3 * W, 0, 1, {shifted(office, 3 * W)[1]}}},
         3},
        {"nights, the first week's first interval extending the one before",
         {{'a', -4 * H, 0, 0, {}},
          {'e', 0, 2 * H, 0, {}},
          {'r', 0, 0, 3, nights},
          {'r', 3 * W, 0, 1, shifted(lastNights, 3 * W)},
          {'e', 0, 4 * W + 2 * H, 0, {}}},
         4},
        {"nights, the last week cut short",
         {{'a', 0, 2 * H, 0, {}},
          {'r', 0, 0, 3, nights},
          {'r', 3 * W, 0, 1, shifted(std::vector<Span>(nights.begin(), nights.end() - 1), 3 * W)}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Seconds from = -D;
        const Seconds to = 5 * W;
        Lane lane;
        CLaneBuilder builder(lane, from);
        std::vector<Span> given;
        for (const Step& step : c.steps) {
            if (step.what == 'a') {
                builder.Add(step.start, step.end);
                given.push_back({step.start, step.end});
            } else if (step.what == 'e') {
                builder.Extend(step.end);
                given.back().end = step.end;
            } else {
                builder.Run({step.start, step.weeks, step.spans.data(), step.spans.data(),
                             static_cast<int>(step.spans.size())});
                for (std::int64_t w = 0; w < step.weeks; ++w) {
                    const std::vector<Span> week = shifted(step.spans, w * W);
                    given.insert(given.end(), week.begin(), week.end());
                }
            }
        }
        builder.Finish(to);
        ExpectWellFormed(lane, from, to);
        Lane flat;
        flat.spans = given;
        flat.pieces.push_back({from, to, 0, 0, static_cast<std::uint32_t>(given.size())});
        EXPECT_EQ(Joined(lane), Joined(flat));
        Seconds periodic = 0;
        for (const Piece& piece : lane.pieces) {
            periodic += piece.Periodic() ? piece.Periods() : 0;
        }
        EXPECT_EQ(periodic, c.periodicWeeks);
    }
}

}  // namespace

}  // namespace workcal

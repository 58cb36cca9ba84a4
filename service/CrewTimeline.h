// A crew's common working time over a stretch of its line, kept for the scheduling queries
// (internal to the library; not installed): the sweep's pieces (service/CrewSweep.h) with the
// working seconds before each piece and before each span of it, so that the working time up to
// a moment, and the moment by which some working time has passed, take two binary searches.
// Immutable once built and shared, so any number of threads may read it.
#pragma once

#include <optional>
#include <vector>

#include "service/CrewSweep.h"

namespace workcal {

namespace worktime::crew {

class CCrewTimeline {
public:
    explicit CCrewTimeline(Seconds begin) : m_begin(begin), m_end(begin) {}

    Seconds Begin() const { return m_begin; }
    Seconds End() const { return m_end; }
    Seconds Total() const { return m_total; }

    // The pieces of a chunk of the sweep, which begin at End().
    void Append(const Lane& chunk);
    // The stretch of `later`, which begins at End().
    void Append(const CCrewTimeline& later);

    // The working seconds in [Begin(), x), for x in [Begin(), End()].
    Seconds Before(Seconds x) const;
    // The earliest y by which `work` (> 0) working seconds have passed since x (in [Begin(),
    // End()]); none when less lies before End().
    std::optional<Seconds> After(Seconds x, Seconds work) const;
    // The latest y from which `work` (> 0) working seconds pass by x; none when less lies after
    // Begin().
    std::optional<Seconds> Back(Seconds x, Seconds work) const;
    // Work goes on at t (in [Begin(), End())): [t, t + 1) is working time.
    bool IsWorking(Seconds t) const;

private:
    struct Entry {
        Seconds begin;
        Seconds end;
        Seconds period;  // 0: plain
        std::uint32_t first;
        std::uint32_t count;
        Seconds before;  // the working seconds before `begin`
        Seconds work;    // of its spans (of one period, when periodic)
        Seconds after;   // the working seconds before `end`
    };
    // The entry whose stretch holds x (Begin() <= x < End()).
    const Entry& entryAt(Seconds x) const;
    // The working seconds of e's spans (of one period) before r, r in e's first period.
    Seconds within(const Entry& e, Seconds r) const;
    // The moment at which `work` (in [0, e.work]) of e's spans has passed: after the last of it
    // (`atEnd`, the earliest such moment) or before the next of it.
    Seconds reach(const Entry& e, Seconds work, bool atEnd) const;

    Seconds m_begin;
    Seconds m_end;
    Seconds m_total = 0;
    std::vector<Entry> m_entries;
    std::vector<Span> m_spans;
    std::vector<Seconds> m_spanBefore;  // the working seconds of its entry's period before it
};

}  // namespace worktime::crew

}  // namespace workcal

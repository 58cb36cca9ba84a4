// The sources of a crew's sweep (internal to the library; not installed): a calendar's working
// time on the sweep's line of whole seconds (service/CrewSweep.h).
#pragma once

#include "service/Calendar.h"
#include "service/CrewSweep.h"

namespace workcal {

namespace worktime::crew {

// A run of a calendar's walk: `weeks` weeks from `begin`, each with the spans of the first week
// (`spans`, absolute) a week later. `identity` is the walk's own array of the run's intervals:
// runs with the same one are the same weeks.
struct WeekRun {
    Seconds begin;
    std::int64_t weeks;
    const void* identity;
    const Span* spans;
    int count;
};

// Turns a calendar's walk of a stretch (its intervals as the walk gives them: new ones, ones that
// extend the last one, runs of weeks) into the pieces of a lane: a run of two weeks or more (the
// walk gives those only for whole weeks of the weekly pattern) a periodic piece, everything
// between such runs a plain one. Weeks whose work goes on across their ends (nights every day)
// the walk gives as a run whose last interval ends in the week after, the first week's first
// interval before it; a lone such week between exceptions comes by itself: its first interval
// extends the last one of the week before, the rest of the week comes as a run of one week (the
// same intervals in every such week, so that lone weeks in a row can still be told). Such weeks
// in a row become a periodic piece too, either way: its period holds the week's first interval
// (from the week's start) and the rest of the week, the last of which ends where the next week
// begins and the next period's first interval goes on.
class CLaneBuilder {
public:
    CLaneBuilder(Lane& lane, Seconds from) : m_lane(lane), m_plainBegin(from) { startPlain(); }

    void Add(Seconds start, Seconds end);
    void Extend(Seconds end);
    void Run(const WeekRun& run);
    // The run of one week of `count` intervals `identity` from `begin` is another week like the
    // one before it, which went on across its end: counted, and nothing more to give of it.
    bool Repeats(const void* identity, int count, Seconds begin);
    // The stretch ends at `to`.
    void Finish(Seconds to);

private:
    // Weeks that went on across their ends, being counted.
    struct Wrap {
        const void* identity = nullptr;  // the rest of each such week; null: none expected
        int count = 0;
        std::vector<Span> rest;  // of the first such week
        Seconds nextWeek = 0;    // where the next such week begins
        Seconds head = 0;        // its first interval ends `head` seconds after that
        bool counting = false;   // the weeks are being counted
        Seconds firstWeek = 0;   // where the first week counted begins
        std::int64_t weeks = 0;
        // Before counting: the lane's spans after the first such week's, and the one that its
        // first interval extended.
        std::uint32_t spans = 0;
        std::uint32_t extended = 0;
    };

    void startPlain() { m_plainFirst = static_cast<std::uint32_t>(m_lane.spans.size()); }
    void extend(Seconds at);
    // A periodic piece ends at `end`; its last interval may go on.
    void afterPeriodic(Seconds end);
    // The weeks counted become a periodic piece; an extension held back is made.
    void endWrapped();
    // A run of weeks whose last interval ends in the week after (the walk's weeks that go on
    // across their ends, given as a run: the first week's first interval before it, then each
    // week from its second interval on, joined to the next week's first).
    void wrappedRun(const WeekRun& run);
    // The run of one week `run`, with the one span given since the periodic piece that the lane
    // ends with, is one more period of that piece (the walk gives the last week of such weeks
    // by itself): the piece takes it in.
    bool oneMorePeriod(const WeekRun& run);

    Lane& m_lane;
    Seconds m_plainBegin;  // where the plain piece being gathered begins
    std::uint32_t m_plainFirst = 0;
    bool m_afterRun = false;  // the last interval given is a periodic piece's
    Wrap m_wrap;
    bool m_held = false;  // an extension not made yet, to m_heldEnd
    Seconds m_heldEnd = 0;
};

// A floating calendar of `set`: its walk (CCalendar::WalkWorkingIntervals) on the wall-clock
// line, EpochSecondsOf each moment's date and second. The walk's runs of whole weeks become
// periodic pieces, everything between them plain ones; an id that names no calendar works
// nowhere.
class CFloatingSource final : public CSource {
public:
    CFloatingSource(const CCalendar& set, int id) : m_set(set), m_id(id) {}
    void Walk(Seconds from, Seconds to, Lane& lane) override;

private:
    const CCalendar& m_set;
    const int m_id;
};

// A calendar of `set` walked in instants (CCalendar::WalkWorkingIntervals with instants): for a
// zoned calendar its intervals in UTC seconds, for a floating one its wall-clock seconds. Runs
// of weeks become periodic pieces as the floating walk's do.
class CInstantSource final : public CSource {
public:
    CInstantSource(const CCalendar& set, int id) : m_set(set), m_id(id) {}
    void Walk(Seconds from, Seconds to, Lane& lane) override;

private:
    const CCalendar& m_set;
    const int m_id;
};

}  // namespace worktime::crew

}  // namespace workcal

// CCrew: calendars of one set that work together (a machine and its operator, a team of five of
// whom three must be present), and the time in which at least K of its N calendars work.
//
// The crew's working time is every moment at which at least K of its calendars work, a calendar
// working where its own scheduling queries say it does (CCalendar: a moment works when it lies
// in one of the calendar's working intervals, its start included, its end not). K = N asks for
// all of them (the intersection), K = 1 for any of them (the union). The crew's intervals are
// the maximal stretches of that time, in order; intervals that touch are one, as the
// working-time list joins them. "D working time" of a crew is D of that time: the length of time
// during which at least K work, not the calendars' hours added up. Every query is the one of
// CCalendar of the same name, asked of the crew's working time.
//
// Whole seconds. The crew's moments are whole seconds of one time line, and a moment or a span
// given with a fraction of a second is taken at its nearest second (moments as a date's fields
// round them). For moments and spans in whole seconds a crew of one calendar answers exactly as
// that calendar's own queries do, to the last bit of the dates they give; its intervals are the
// calendar's (a calendar whose stored shifts overlap, or are stored out of order, gives its
// intervals sorted and merged, each moment counted once, as its working time counts them).
//
// The time line: for calendars without a time zone (floating) the wall-clock time, as whole
// seconds since 1970-01-01 00:00 on the calendars' clocks (EpochSecondsOf in
// platform/EpochSeconds.h; day d at second s is (d - 25569) * 86400 + s), from 1 January 100
// 00:00 to 31 December 9999 23:59:59; for calendars with time zones, in whichever zones, the
// instants (seconds since 1970-01-01T00:00:00Z, UTC), each calendar working where its zoned
// queries say it does. The queries in seconds and in instants use that line; those in dates take
// and give dates of the crew's clock: the wall clock of floating calendars, or the clocks of the
// first calendar's zone (a time they skip names nothing; one they repeat, the earlier instant).
// Floating and zoned calendars make no crew (an error, below).
//
// Errors. A crew of no calendar, an id that names no calendar of the set, a calendar named twice,
// calendars with and without time zones together, and K below 1 or above N make a crew that
// cannot be asked: Problem() says which (and
// ProblemText() in a sentence), and every query answers nothing: no intervals (the walk says
// false), zero time, an invalid date, false. Where K of them never work together, AddWorkingTime
// and the next or previous moment are invalid, as CCalendar's are without the working time.
//
// Speed. The intervals come from one walk of each calendar (CCalendar::WalkWorkingIntervals)
// combined as they come; where every calendar follows its weekly pattern, one week is combined
// for all the weeks alike, so a long period costs about what the calendars' exceptions cost.
// The sums and searches answer from the crew's working time kept for the stretch of dates asked
// about so far (built on the first query that needs it, grown as later ones ask further), in
// two binary searches each.
//
// Threads and changes. Like CCalendar's scheduling queries, a crew's queries may run on several
// threads at once while nobody changes the set; what a crew keeps is built under a lock. A crew
// notices every change of the set that the scheduling queries notice (see CCalendar) and keeps
// nothing of what it held before it; the set must outlive the crew. Its calendars are checked
// when it is made: make it again after calendars of it were deleted.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/OleDateTime.h"
#include "platform/String.h"
#include "service/Calendar.h"
#include "service/InstantSink.h"

namespace workcal {

class CIntervalSink;
namespace zone {
class TimeZone;
}

// Why a crew cannot be asked.
enum class CrewProblem {
    none,
    noCalendar,         // the crew names no calendar
    unknownCalendar,    // an id names no calendar of the set
    calendarTwice,      // a calendar is named twice
    atLeastOutOfRange,  // K is below 1 or above the number of calendars
    floatingAndZoned,   // some calendars have a time zone and some have none
};

// An interval of a crew's time line, [start, end) in whole seconds (start < end).
struct CrewInterval {
    std::int64_t start;
    std::int64_t end;
};

// What receives a crew's intervals, as CCrew::WalkIntervals finds them: complete, in order.
class CCrewIntervalSink {
public:
    virtual ~CCrewIntervalSink() = default;
    virtual void Add(std::int64_t start, std::int64_t end) = 0;
};

class CCrew {
public:
    // The crew of calendars `ids` of `set` (the first is the crew's first calendar), of which at
    // least `atLeast` must work.
    CCrew(const CCalendar& set, std::vector<int> ids, int atLeast);
    // The crew of which all must work.
    CCrew(const CCalendar& set, std::vector<int> ids);
    CCrew(CCrew&&) noexcept;
    CCrew& operator=(CCrew&&) noexcept;
    CCrew(const CCrew&) = delete;
    CCrew& operator=(const CCrew&) = delete;
    ~CCrew();

    const std::vector<int>& Calendars() const { return m_ids; }
    int AtLeast() const { return m_atLeast; }

    // --- Errors ---
    bool IsValid() const { return m_problem == CrewProblem::none; }
    CrewProblem Problem() const { return m_problem; }
    // The id the problem is about (an unknown id, the one named twice); -1 for the others.
    int ProblemCalendar() const { return m_problemCalendar; }
    // The problem in one sentence; empty when there is none.
    CString ProblemText() const;

    // The crew's time zone, its first calendar's, for a crew of calendars with time zones (they
    // combine in instants); null for a crew of floating calendars.
    std::shared_ptr<const zone::TimeZone> TimeZone() const { return m_zone; }

    // --- Queries in dates (CCalendar's, for the crew) ---
    // The crew's intervals that overlap from..to, cut to it, into `intervals` (emptied first).
    void GetWorkingIntervals(COleDateTime from, COleDateTime to,
                             std::vector<WorkingInterval>& intervals) const;
    // The same intervals, given to `sink` as they are found, each with Add (an interval is
    // complete when given: none is extended later). Nothing of the period is held, so the
    // period may be the whole range of dates. False, and nothing given, for a crew that cannot
    // be asked.
    bool WalkWorkingIntervals(COleDateTime from, COleDateTime to, CIntervalSink& sink) const;
    // The crew's working time from `from` to `to`; zero when `from` is later than `to` or either
    // is not a valid date.
    COleDateTimeSpan GetWorkingTime(COleDateTime from, COleDateTime to) const;
    // The earliest moment by which `work` of the crew's working time has passed since `start`
    // (a negative span: the latest moment from which -work ends at `start`); `start` for a zero
    // span; invalid when `start` or `work` is not valid or not enough lies in the range.
    COleDateTime AddWorkingTime(COleDateTime start, COleDateTimeSpan work) const;
    // `t` while the crew works at `t`, else the start of its next interval; invalid if none.
    COleDateTime NextWorkingMoment(COleDateTime t) const;
    // `t` while the crew worked just before `t`, else the end of its previous interval.
    COleDateTime PreviousWorkingMoment(COleDateTime t) const;
    // The crew works at `t`.
    bool IsWorkingMoment(COleDateTime t) const;

    // --- The same queries in seconds of the crew's time line ---
    bool WalkIntervals(std::int64_t from, std::int64_t to, CCrewIntervalSink& sink) const;
    void GetIntervals(std::int64_t from, std::int64_t to, std::vector<CrewInterval>& out) const;
    std::int64_t WorkingSeconds(std::int64_t from, std::int64_t to) const;
    std::optional<std::int64_t> AddWorkingSeconds(std::int64_t start, std::int64_t work) const;
    std::optional<std::int64_t> NextWorkingSecond(std::int64_t t) const;
    std::optional<std::int64_t> PreviousWorkingSecond(std::int64_t t) const;
    bool IsWorkingSecond(std::int64_t t) const;

    // --- The same queries in instants (the seconds above as std::chrono::sys_seconds) ---
    bool WalkWorkingIntervals(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                              CInstantSink& sink) const;
    void GetWorkingIntervals(std::chrono::sys_seconds from, std::chrono::sys_seconds to,
                             std::vector<InstantInterval>& intervals) const;
    std::chrono::seconds GetWorkingTime(std::chrono::sys_seconds from,
                                        std::chrono::sys_seconds to) const;
    std::optional<std::chrono::sys_seconds> AddWorkingTime(std::chrono::sys_seconds start,
                                                           std::chrono::seconds work) const;
    std::optional<std::chrono::sys_seconds> NextWorkingMoment(std::chrono::sys_seconds t) const;
    std::optional<std::chrono::sys_seconds> PreviousWorkingMoment(std::chrono::sys_seconds t) const;
    bool IsWorkingMoment(std::chrono::sys_seconds t) const;

private:
    class CKeptTime;

    // A date of the crew's clock as a second of its line, and back (as the scheduling queries
    // give dates).
    std::optional<std::int64_t> secondsOf(const COleDateTime& t) const;
    COleDateTime dateOf(const std::optional<std::int64_t>& s) const;

    const CCalendar* m_set;
    std::vector<int> m_ids;
    int m_atLeast;
    CrewProblem m_problem = CrewProblem::none;
    int m_problemCalendar = -1;
    std::shared_ptr<const zone::TimeZone> m_zone;  // null: floating
    std::unique_ptr<CKeptTime> m_kept;             // the working time kept for the queries
};

}  // namespace workcal

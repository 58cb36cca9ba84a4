/*
 * Answers working-time questions about one calendar or a crew. The functions at the end read their
 * Python arguments first; Asked then releases the GIL, takes the project's lock shared and checks
 * the subject before the query runs. Inside the query OnTimeLine turns each given moment into a
 * second of the subject's time line: UTC seconds when the subject has a zone, wall-clock seconds
 * when it has none. The Subject methods pass these seconds to the set or to the CCrew. Results
 * leave the lock as plain values and become Python objects only once the GIL is held again.
 */
#include "python/src/Queries.h"

#include <algorithm>
#include <ctime>
#include <mutex>
#include <new>
#include <shared_mutex>

#include "host/TextOutput.h"
#include "interchange/ICalendarExport.h"
#include "platform/EpochSeconds.h"
#include "platform/TimeZone.h"
#include "python/src/Errors.h"
#include "python/src/Moments.h"
#include "service/Crew.h"

namespace workcal {

namespace py = pybind11;

}  // namespace workcal

namespace workcal::python {

// Returns space for n more values without counting them as used. Growth at least doubles the
// block: an empty buffer asked for 2 gets 128 slots, and a full one of 128 asked for 2 gets
// max(130, 256, 128) = 256. The pointer holds only until the next call, since realloc may move the
// block.
std::int64_t* SecondsBuffer::Room(size_t n) {
    if (m_capacity - m_size < n) {
        const size_t capacity = std::max({m_size + n, 2 * m_capacity, size_t{128}});
        void* grown = std::realloc(m_data, capacity * sizeof(std::int64_t));
        // The result goes into its own variable because a failed realloc leaves the old block
        // allocated; overwriting m_data with null would lose it.
        if (grown == nullptr) {
            throw std::bad_alloc();
        }
        m_data = static_cast<std::int64_t*>(grown);
        m_capacity = capacity;
    }
    return m_data + m_size;
}

// Hands the block to the caller, who must release it with std::free, and leaves the buffer empty
// and ready for use again.
std::int64_t* SecondsBuffer::Release() {
    // No block exists when nothing was ever appended. The caller wraps the pointer in a capsule,
    // and Python refuses a capsule around a null pointer.
    if (m_data == nullptr) {
        Room(1);  // an array of no intervals still owns a block
    }
    std::int64_t* data = m_data;
    m_data = nullptr;
    m_size = m_capacity = 0;
    return data;
}

namespace {

// For a subject without a zone the value is wall-clock time, merely carried in the sys_seconds
// type; no conversion takes place.
std::chrono::sys_seconds Sys(std::int64_t t) {
    return std::chrono::sys_seconds{std::chrono::seconds{t}};
}

std::int64_t Count(std::chrono::sys_seconds t) {
    return t.time_since_epoch().count();
}

// An empty optional stays empty, so "no such moment" travels unchanged up to AsPython, which makes
// it None.
std::optional<std::int64_t> Count(const std::optional<std::chrono::sys_seconds>& t) {
    return t ? std::optional<std::int64_t>(Count(*t)) : std::nullopt;
}

// Writes the walk's intervals as start, end pairs of seconds, the memory of the NumPy array.
class PairSink : public CInstantSink {
public:
    explicit PairSink(SecondsBuffer* out) : m_out(out) {}
    void Add(std::chrono::sys_seconds start, std::chrono::sys_seconds end) override {
        m_out->Append(Count(start), Count(end));
    }
    // Moves the end of the newest interval: after the pair 0, 100, Extend(150) leaves 0, 150. The
    // last value is an end because values go in as pairs, so at least one interval must have been
    // written before.
    void Extend(std::chrono::sys_seconds end) override { m_out->Last() = Count(end); }
    // Writes a weekly pattern repeated over run.weeks weeks, reserving the space once instead of
    // per interval. With 2 weeks of 5 spans, n is 2 * 2 * 5 = 20 values, or 10 pairs. Nothing else
    // may be appended before Used(n), as that could move the block under `slot`.
    void AddRun(const InstantRun& run) override {
        const size_t n = 2 * static_cast<size_t>(run.weeks) * static_cast<size_t>(run.count);
        std::int64_t* slot = m_out->Room(n);
        const std::int64_t origin = Count(run.origin);
        for (std::int64_t week = 0; week < run.weeks; ++week) {
            // Span starts and ends are offsets from the beginning of their week, so each pass only
            // shifts the base. `week` is 64 bits wide, which keeps the product from overflowing an
            // int.
            const std::int64_t base = origin + week * InstantRun::kWeek;
            for (int i = 0; i < run.count; ++i, slot += 2) {
                slot[0] = base + run.spans[i].start;
                slot[1] = base + run.spans[i].end;
            }
        }
        m_out->Used(n);
    }

private:
    SecondsBuffer* m_out;
};

class CrewPairSink : public CCrewIntervalSink {
public:
    explicit CrewPairSink(SecondsBuffer* out) : m_out(out) {}
    // The crew's walk already delivers plain seconds, so they are stored without conversion.
    void Add(std::int64_t start, std::int64_t end) override { m_out->Append(start, end); }

private:
    SecondsBuffer* m_out;
};

// A moment read on the subject's time line (see Queries.h); `what` names it in messages.
std::int64_t OnTimeLine(const Subject& subject, const GivenMoment& moment, const char* what) {
    // Reads the project's set, so it must run inside Asked, under the lock.
    const auto zone = subject.Zone();
    if (!zone) {
        if (moment.offset) {
            Raise(ErrorKind::usage,
                  std::string(what) + " has a time zone, but " + subject.Who() +
                      " has none: its times are wall-clock times; give a datetime without "
                      "tzinfo (or give the calendar a zone)");
        }
        return moment.local;
    }
    // The moment brings its own offset, so the subject's zone is not needed to place it: local
    // 43200 with offset 3600 gives 39600.
    if (moment.offset) {
        return moment.local - *moment.offset;
    }
    // A moment without an offset is read on the subject's own clock. When the set finds no instant
    // for that local time, its reason goes into the error rather than a guessed instant into the
    // query.
    std::string reason;
    const auto instant = subject.Owner().Set().InstantOf(subject.ClockCalendar(),
                                                         AsLocalSeconds(moment.local), &reason);
    if (!instant) {
        Raise(ErrorKind::usage, std::string(what) + ": " + reason +
                                    " (give the moment with its zone, or another time)");
    }
    return Count(*instant);
}

// A moment of the time line as the subject answers it: its value and, for a zoned subject, the
// zone's offset then.
struct Answer {
    // Empty when the query found no moment; `offset` is then empty too.
    std::optional<std::int64_t> value;
    std::optional<std::int32_t> offset;
};

// The offset is the zone's at the answer, not at the moment asked about, so work that starts in
// winter and ends in summer is shown in summer time. It runs under the lock, because the zone is
// looked up through the subject.
Answer Answered(const Subject& subject, std::optional<std::int64_t> value) {
    Answer answer{value, std::nullopt};
    if (value) {
        if (const auto zone = subject.Zone()) {
            answer.offset = zone->OffsetAt(*value);
        }
    }
    return answer;
}

py::object AsPython(const Answer& answer) {
    if (!answer.value) {
        return py::none();
    }
    // Tests whether an offset is present, not whether it is zero: a zone at offset 0 still gives a
    // datetime with a time zone. Creates Python objects, so the GIL must be held.
    return answer.offset ? ZonedDateTime(*answer.value, *answer.offset)
                         : NaiveDateTime(*answer.value);
}

// Runs `query` with the GIL released and the project's lock shared, after checking the
// subject.
template <typename Query>
auto Asked(const Subject& subject, Query&& query) -> decltype(query()) {
    // Declared before the lock, so on the way out the lock is given up first and the GIL is taken
    // back after it, also when an error is thrown. `query` must not touch Python objects.
    py::gil_scoped_release released;
    std::shared_lock lock(subject.Owner().Lock());
    // Checked under the lock, as a calendar may have been deleted or the project closed since the
    // subject was made. The later steps rely on it.
    subject.Check();
    return query();
}

struct Period {
    std::int64_t from;
    std::int64_t to;
};

// The order is checked after both moments are on the time line, so clock readings may look
// reversed: 12:00 at +02:00 to 11:00 at +00:00 is 36000 to 39600 and is accepted. Equal moments
// pass as an empty period.
Period ReadPeriod(const Subject& subject, const GivenMoment& start, const GivenMoment& end) {
    Period period{OnTimeLine(subject, start, "start"), OnTimeLine(subject, end, "end")};
    if (period.to < period.from) {
        Raise(ErrorKind::usage, "end is before start");
    }
    return period;
}

// Two datetime64[s] fields of 8 bytes each match a start, end pair of 64-bit seconds in
// SecondsBuffer, and both count from 1970, so the raw block can serve as the array's records.
const py::object& IntervalType() {
    // Kept for the life of the process: the interpreter may be gone when statics are destroyed.
    static const py::object* type = [] {
        py::list fields;
        fields.append(py::make_tuple("start", "M8[s]"));
        fields.append(py::make_tuple("end", "M8[s]"));
        return new py::object(py::module_::import("numpy").attr("dtype")(fields));
    }();
    return *type;
}

}  // namespace

// --- One calendar ---

void CalendarSubject::Check() const {
    // RequireCalendar goes through Set(), so this refuses a closed project as well as a deleted
    // calendar.
    m_project->RequireCalendar(m_id);
}

std::shared_ptr<const zone::TimeZone> CalendarSubject::Zone() const {
    return m_project->Set().GetCalendarTimeZone(m_id);
}

std::string CalendarSubject::Who() const {
    return m_project->CalendarName(m_id);
}

void CalendarSubject::Intervals(std::int64_t from, std::int64_t to, SecondsBuffer* out) const {
    PairSink sink(out);
    m_project->Set().WalkWorkingIntervals(m_id, Sys(from), Sys(to), sink);
}

std::int64_t CalendarSubject::WorkingSeconds(std::int64_t from, std::int64_t to) const {
    return m_project->Set().GetWorkingTime(m_id, Sys(from), Sys(to)).count();
}

std::optional<std::int64_t> CalendarSubject::AddWorking(std::int64_t start,
                                                        std::int64_t work) const {
    return Count(m_project->Set().AddWorkingTime(m_id, Sys(start), std::chrono::seconds{work}));
}

std::optional<std::int64_t> CalendarSubject::Next(std::int64_t t) const {
    return Count(m_project->Set().NextWorkingMoment(m_id, Sys(t)));
}

std::optional<std::int64_t> CalendarSubject::Previous(std::int64_t t) const {
    return Count(m_project->Set().PreviousWorkingMoment(m_id, Sys(t)));
}

bool CalendarSubject::IsWorking(std::int64_t t) const {
    return m_project->Set().IsWorkingMoment(m_id, Sys(t));
}

std::string CalendarSubject::ICalendar(std::int64_t from, std::int64_t to) const {
    return WorkingTimeAsICalendar(m_project->Set(), m_id, Sys(from), Sys(to), std::time(nullptr));
}

// --- A crew ---

CrewSubject::CrewSubject(std::shared_ptr<Project> project, std::vector<int> ids, int atLeast)
    : m_project(std::move(project)), m_ids(std::move(ids)), m_atLeast(atLeast) {
    // Uses m_ids because `ids` has been moved from by now. A crew that is not valid raises here,
    // so the other methods can count on a valid m_crew.
    m_crew = std::make_unique<CCrew>(m_project->Set(), m_ids, atLeast);
    if (!m_crew->IsValid()) {
        Raise(ErrorKind::usage, Utf8FromCString(m_crew->ProblemText()));
    }
}

CrewSubject::~CrewSubject() = default;

void CrewSubject::Check() const {
    for (const int id : m_ids) {
        // Set() raises for a closed project, so m_crew, which was built on the set, is not used by
        // a query after the set is gone.
        if (m_project->Set().FindCalendar(id) == nullptr) {
            Raise(ErrorKind::usage, "calendar " + std::to_string(id) +
                                        " of the crew is no longer in the project; make the crew "
                                        "again");
        }
    }
}

std::shared_ptr<const zone::TimeZone> CrewSubject::Zone() const {
    return m_crew->TimeZone();
}

std::string CrewSubject::Who() const {
    std::string ids;
    for (const int id : m_ids) {
        // Puts the separator before each id but the first: ids 3 and 7 give "3, 7".
        ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    }
    return "the crew of calendars " + ids;
}

void CrewSubject::Intervals(std::int64_t from, std::int64_t to, SecondsBuffer* out) const {
    CrewPairSink sink(out);
    m_crew->WalkIntervals(from, to, sink);
}

std::int64_t CrewSubject::WorkingSeconds(std::int64_t from, std::int64_t to) const {
    return m_crew->WorkingSeconds(from, to);
}

std::optional<std::int64_t> CrewSubject::AddWorking(std::int64_t start, std::int64_t work) const {
    return m_crew->AddWorkingSeconds(start, work);
}

std::optional<std::int64_t> CrewSubject::Next(std::int64_t t) const {
    return m_crew->NextWorkingSecond(t);
}

std::optional<std::int64_t> CrewSubject::Previous(std::int64_t t) const {
    return m_crew->PreviousWorkingSecond(t);
}

bool CrewSubject::IsWorking(std::int64_t t) const {
    return m_crew->IsWorkingSecond(t);
}

std::string CrewSubject::ICalendar(std::int64_t from, std::int64_t to) const {
    return CrewWorkingTimeAsICalendar(*m_crew, "crew", Sys(from), Sys(to), std::time(nullptr));
}

// --- The Python face ---

py::array WorkingIntervals(const Subject& subject, py::handle start, py::handle end) {
    // Reads Python objects, so it has to come before Asked releases the GIL. Placing the moments
    // on the time line waits until the lock is held.
    const GivenMoment from = ReadMoment(start, "start");
    const GivenMoment to = ReadMoment(end, "end");
    SecondsBuffer pairs;
    Asked(subject, [&] {
        const Period period = ReadPeriod(subject, from, to);
        subject.Intervals(period.from, period.to, &pairs);
        return 0;
    });
    // Two values make one interval, so 6 values give 3 records. The size is taken before Release,
    // which resets it to zero.
    const auto count = static_cast<py::ssize_t>(pairs.Size() / 2);
    // The array owns the memory: no copy of the intervals, no object per interval.
    std::int64_t* data = pairs.Release();
    // Frees the block when the last array using it is gone; std::free matches the realloc in
    // SecondsBuffer.
    py::capsule owner(data, [](void* p) { std::free(p); });
    // The stride is one pair, 16 bytes. Passing `owner` as the base makes NumPy use the block in
    // place and keep the capsule alive; without a base pybind11 would copy the data.
    return py::array(py::dtype::from_args(IntervalType()), {count},
                     {static_cast<py::ssize_t>(2 * sizeof(std::int64_t))}, data, owner);
}

py::object WorkingTime(const Subject& subject, py::handle start, py::handle end) {
    const GivenMoment from = ReadMoment(start, "start");
    const GivenMoment to = ReadMoment(end, "end");
    const std::int64_t seconds = Asked(subject, [&] {
        const Period period = ReadPeriod(subject, from, to);
        return subject.WorkingSeconds(period.from, period.to);
    });
    return Duration(seconds);
}

py::object AddWorkingTime(const Subject& subject, py::handle start, py::handle work) {
    const GivenMoment from = ReadMoment(start, "start");
    // The duration is read while the GIL is still held; only its seconds enter the query.
    const std::int64_t seconds = ReadDuration(work, "work");
    return AsPython(Asked(subject, [&] {
        return Answered(subject, subject.AddWorking(OnTimeLine(subject, from, "start"), seconds));
    }));
}

py::object NextWorkingMoment(const Subject& subject, py::handle at) {
    const GivenMoment t = ReadMoment(at, "at");
    // Finding the moment and looking up its offset share one hold of the lock, so an edit to the
    // calendar's zone cannot fall between them.
    return AsPython(Asked(
        subject, [&] { return Answered(subject, subject.Next(OnTimeLine(subject, t, "at"))); }));
}

py::object PreviousWorkingMoment(const Subject& subject, py::handle at) {
    const GivenMoment t = ReadMoment(at, "at");
    return AsPython(Asked(subject, [&] {
        return Answered(subject, subject.Previous(OnTimeLine(subject, t, "at")));
    }));
}

bool IsWorkingMoment(const Subject& subject, py::handle at) {
    const GivenMoment t = ReadMoment(at, "at");
    return Asked(subject, [&] { return subject.IsWorking(OnTimeLine(subject, t, "at")); });
}

std::string ICalendarText(const Subject& subject, py::handle start, py::handle end) {
    const GivenMoment from = ReadMoment(start, "start");
    const GivenMoment to = ReadMoment(end, "end");
    // The text is built entirely under the shared lock as a C++ string; pybind11 makes the str
    // later.
    return Asked(subject, [&] {
        const Period period = ReadPeriod(subject, from, to);
        return subject.ICalendar(period.from, period.to);
    });
}

}  // namespace workcal::python

// The scheduling queries as Python asks them, of one calendar or of a crew: moments read on the
// subject's clock, the answers given back on it, the working intervals as a NumPy array.
//
// The clock: a floating subject (no time zone) answers in wall-clock time: a datetime without a
// zone is such a time, one with a zone is refused (its times are no instants), and the answers
// are datetimes without a zone. A zoned subject answers in instants: a datetime with a zone is
// that instant, one without is a wall-clock time of the subject's zone (a time the clocks skip
// is refused with the reason, one they repeat means the earlier), and the answers are datetimes
// with the zone's offset at that instant. The intervals' datetime64[s] values are wall-clock
// seconds for a floating subject and UTC for a zoned one (NumPy's datetimes have no zone).
//
// Each query converts its arguments with the GIL held, then releases it and holds the project's
// lock shared while the library answers (Project.h), so that queries on several threads run at
// once.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "python/src/Project.h"

namespace workcal {

namespace zone {
class TimeZone;
}

class CCrew;

}  // namespace workcal

namespace workcal::python {

// Seconds in memory of malloc's, grown by realloc without being cleared (a large block moves by
// remapping its pages, not by copying them), which a NumPy array takes over (Release) and frees.
class SecondsBuffer {
public:
    SecondsBuffer() = default;
    ~SecondsBuffer() { std::free(m_data); }
    SecondsBuffer(const SecondsBuffer&) = delete;
    SecondsBuffer& operator=(const SecondsBuffer&) = delete;

    // Room for `n` more values after the last; Used(n) then counts those written.
    std::int64_t* Room(size_t n);
    void Used(size_t n) { m_size += n; }
    void Append(std::int64_t a, std::int64_t b) {
        std::int64_t* slot = Room(2);
        slot[0] = a;
        slot[1] = b;
        m_size += 2;
    }
    std::int64_t& Last() { return m_data[m_size - 1]; }
    size_t Size() const { return m_size; }
    // The memory, now the caller's to free(); the buffer is empty again.
    std::int64_t* Release();

private:
    std::int64_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// What the queries are asked of. Every member but Owner runs with the project's lock held.
class Subject {
public:
    virtual ~Subject() = default;
    virtual Project& Owner() const = 0;
    // An Error when the subject's calendars are no longer all in the project.
    virtual void Check() const = 0;
    // Its zone (null: floating) and the calendar whose clocks read its moments.
    virtual std::shared_ptr<const zone::TimeZone> Zone() const = 0;
    virtual int ClockCalendar() const = 0;
    // "calendar 7 "Night"", "the crew of calendars 1, 7".
    virtual std::string Who() const = 0;

    // The queries on the subject's time line (wall-clock seconds, or instants).
    virtual void Intervals(std::int64_t from, std::int64_t to, SecondsBuffer* out) const = 0;
    virtual std::int64_t WorkingSeconds(std::int64_t from, std::int64_t to) const = 0;
    virtual std::optional<std::int64_t> AddWorking(std::int64_t start, std::int64_t work) const = 0;
    virtual std::optional<std::int64_t> Next(std::int64_t t) const = 0;
    virtual std::optional<std::int64_t> Previous(std::int64_t t) const = 0;
    virtual bool IsWorking(std::int64_t t) const = 0;
    virtual std::string ICalendar(std::int64_t from, std::int64_t to) const = 0;
};

// One calendar of a project.
class CalendarSubject : public Subject {
public:
    CalendarSubject(std::shared_ptr<Project> project, int id)
        : m_project(std::move(project)), m_id(id) {}
    int Id() const { return m_id; }
    const std::shared_ptr<Project>& SharedOwner() const { return m_project; }

    Project& Owner() const override { return *m_project; }
    void Check() const override;
    std::shared_ptr<const zone::TimeZone> Zone() const override;
    int ClockCalendar() const override { return m_id; }
    std::string Who() const override;
    void Intervals(std::int64_t from, std::int64_t to, SecondsBuffer* out) const override;
    std::int64_t WorkingSeconds(std::int64_t from, std::int64_t to) const override;
    std::optional<std::int64_t> AddWorking(std::int64_t start, std::int64_t work) const override;
    std::optional<std::int64_t> Next(std::int64_t t) const override;
    std::optional<std::int64_t> Previous(std::int64_t t) const override;
    bool IsWorking(std::int64_t t) const override;
    std::string ICalendar(std::int64_t from, std::int64_t to) const override;

private:
    std::shared_ptr<Project> m_project;
    int m_id;
};

// Calendars of one project of which at least K work together.
class CrewSubject : public Subject {
public:
    // Makes the crew (an Error when it cannot be asked: its sentence says why).
    CrewSubject(std::shared_ptr<Project> project, std::vector<int> ids, int atLeast);
    ~CrewSubject() override;
    const std::vector<int>& Ids() const { return m_ids; }
    int AtLeast() const { return m_atLeast; }

    Project& Owner() const override { return *m_project; }
    void Check() const override;
    std::shared_ptr<const zone::TimeZone> Zone() const override;
    int ClockCalendar() const override { return m_ids.front(); }
    std::string Who() const override;
    void Intervals(std::int64_t from, std::int64_t to, SecondsBuffer* out) const override;
    std::int64_t WorkingSeconds(std::int64_t from, std::int64_t to) const override;
    std::optional<std::int64_t> AddWorking(std::int64_t start, std::int64_t work) const override;
    std::optional<std::int64_t> Next(std::int64_t t) const override;
    std::optional<std::int64_t> Previous(std::int64_t t) const override;
    bool IsWorking(std::int64_t t) const override;
    std::string ICalendar(std::int64_t from, std::int64_t to) const override;

private:
    std::shared_ptr<Project> m_project;
    std::vector<int> m_ids;
    int m_atLeast;
    std::unique_ptr<CCrew> m_crew;
};

// The Python face of the queries.
pybind11::array WorkingIntervals(const Subject& subject, pybind11::handle start,
                                 pybind11::handle end);
pybind11::object WorkingTime(const Subject& subject, pybind11::handle start, pybind11::handle end);
pybind11::object AddWorkingTime(const Subject& subject, pybind11::handle start,
                                pybind11::handle work);
pybind11::object NextWorkingMoment(const Subject& subject, pybind11::handle at);
pybind11::object PreviousWorkingMoment(const Subject& subject, pybind11::handle at);
bool IsWorkingMoment(const Subject& subject, pybind11::handle at);
std::string ICalendarText(const Subject& subject, pybind11::handle start, pybind11::handle end);

}  // namespace workcal::python

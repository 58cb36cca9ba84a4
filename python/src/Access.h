// How the bindings reach a project: with the GIL released and the project's lock held alone
// (Project.h), and calendars named as Python names them.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "python/src/Project.h"
#include "python/src/Queries.h"

namespace workcal::python {

// Runs `edit` with the GIL released and the project's lock held alone.
template <typename Edit>
auto Alone(Project& project, Edit&& edit) -> decltype(edit()) {
    pybind11::gil_scoped_release released;
    std::unique_lock lock(project.Lock());
    return edit();
}

// The Calendar Python holds: a project and an id.
class CalendarHandle : public CalendarSubject {
public:
    using CalendarSubject::CalendarSubject;
};

// The id of the calendar `key` names: an int is an id, a str a name, a Calendar itself (of this
// project). KeyError when there is none; a UsageError naming the ids when several calendars have
// the name.
int ResolveKey(Project& project, pybind11::handle key);
// Ids of calendars named as ResolveKey takes them, one or an iterable; none for None.
std::vector<int> KeysToIds(Project& project, pybind11::handle keys);
// The crew of these calendars (of one project), of which at least `atLeast` (all: not given)
// work.
std::shared_ptr<CrewSubject> MakeCrew(const std::vector<const CalendarHandle*>& calendars,
                                      std::optional<int> atLeast);

}  // namespace workcal::python

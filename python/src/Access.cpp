/*
 * Turns what a Python caller hands over (a Calendar, an id or a name) into calendar ids, and
 * builds crews from several calendars. Python objects are read while the GIL is held; only plain
 * C++ data goes into the calls to Alone, which look ids up or build the crew under the project's
 * lock. ResolveKey and MakeCrew take that lock themselves, so neither may be called from inside
 * Alone.
 */
#include "python/src/Access.h"

#include "host/TextOutput.h"
#include "python/src/Errors.h"

namespace workcal {

namespace py = pybind11;

}  // namespace workcal

namespace workcal::python {

namespace {

std::shared_ptr<Project> OwnerOf(const std::vector<const CalendarHandle*>& calendars) {
    if (calendars.empty()) {
        Raise(ErrorKind::usage, "A crew needs at least one calendar.");
    }
    for (const CalendarHandle* calendar : calendars) {
        // Owners are compared by address, so one database opened twice counts as two projects.
        if (&calendar->Owner() != &calendars.front()->Owner()) {
            Raise(ErrorKind::usage, "the calendars of a crew belong to one project");
        }
    }
    return calendars.front()->SharedOwner();
}

}  // namespace

int ResolveKey(Project& project, py::handle key) {
    if (py::isinstance<CalendarHandle>(key)) {
        const auto& calendar = key.cast<const CalendarHandle&>();
        if (&calendar.Owner() != &project) {
            Raise(ErrorKind::usage, "the calendar belongs to another project");
        }
        return calendar.Id();
    }
    // Python's bool is a kind of int; without the second test True would name calendar 1 instead
    // of ending in the type error below.
    if (py::isinstance<py::int_>(key) && !py::isinstance<py::bool_>(key)) {
        const int id = key.cast<int>();
        const bool found =
            Alone(project, [&] { return project.Set().FindCalendar(id) != nullptr; });
        if (!found) {
            throw py::key_error(std::to_string(id));
        }
        return id;
    }
    if (!py::isinstance<py::str>(key)) {
        throw py::type_error("a calendar is named by its id (int) or its name (str)");
    }
    const std::string name = key.cast<std::string>();
    std::vector<int> ids = Alone(project, [&] {
        Array<int> all;
        Array<CString> names;
        project.Set().GetCalendarIds(all, names);
        std::vector<int> matching;
        for (int i = 0; i < all.GetCount(); ++i) {
            // An exact comparison of the UTF-8 text: case and spaces count.
            if (Utf8FromCString(names[i]) == name) {
                matching.push_back(all[i]);
            }
        }
        return matching;
    });
    if (ids.empty()) {
        throw py::key_error(name);
    }
    if (ids.size() > 1) {
        std::string list;
        for (const int id : ids) {
            list += (list.empty() ? "" : ", ") + std::to_string(id);
        }
        Raise(ErrorKind::usage, std::to_string(ids.size()) + " calendars are named \"" +
                                    TerminalText(name) + "\" (ids " + list +
                                    "); give the id instead");
    }
    return ids.front();
}

std::vector<int> KeysToIds(Project& project, py::handle keys) {
    std::vector<int> ids;
    if (keys.is_none()) {
        return ids;
    }
    if (py::isinstance<py::str>(keys) || py::isinstance<py::int_>(keys) ||
        py::isinstance<CalendarHandle>(keys)) {
        ids.push_back(ResolveKey(project, keys));
        return ids;
    }
    for (py::handle key : py::iter(keys)) {
        // In an iterable an int goes in without the lookup that a lone int gets; names and
        // Calendars are still resolved.
        ids.push_back(py::isinstance<py::int_>(key) ? key.cast<int>() : ResolveKey(project, key));
    }
    return ids;
}

std::shared_ptr<CrewSubject> MakeCrew(const std::vector<const CalendarHandle*>& calendars,
                                      std::optional<int> atLeast) {
    std::shared_ptr<Project> project = OwnerOf(calendars);
    std::vector<int> ids;
    for (const CalendarHandle* calendar : calendars) {
        ids.push_back(calendar->Id());
    }
    // Without a number all must work: three calendars give k = 3.
    const int k = atLeast.value_or(static_cast<int>(ids.size()));
    return Alone(*project, [&] { return std::make_shared<CrewSubject>(project, ids, k); });
}

}  // namespace workcal::python

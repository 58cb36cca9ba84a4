// workcal.Project and the module's functions (open, crew, common, zones).
#include <pybind11/stl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/Session.h"
#include "platform/TimeZone.h"
#include "python/src/Access.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"

namespace workcal {

namespace py = pybind11;
using namespace pybind11::literals;

}  // namespace workcal

namespace workcal::python {

// Registers the class before the functions that return it, and hangs its methods on it last. The
// lambdas that edit share one order: Python arguments are resolved to plain ids first, the change
// runs inside Alone, and a Python object is built from the plain result afterwards.
void DefineProject(py::module_& m) {
    // The holder is a shared_ptr because several lambdas below receive the project as one and
    // build a CalendarHandle from it, and open returns one. The holder type and these signatures
    // have to change together.
    py::class_<Project, std::shared_ptr<Project>> project(
        m, "Project",
        "A project database opened with workcal.open(): its calendars, loaded once, the edits\n"
        "made since (kept in memory until save()), and the queries. A context manager: leaving\n"
        "the block closes it (unsaved edits are dropped). Queries may run on several threads at\n"
        "once; edits, saves and reloads wait for them and run alone.");

    m.def(
        "open",
        [](const std::string& db) {
            // Opening and loading may take long, so other Python threads run meanwhile. `db` is
            // already a C++ string, so no Python object is touched here. The GIL is taken back
            // when `released` goes out of scope, also when the constructor throws, before pybind11
            // converts the result or the error.
            py::gil_scoped_release released;
            return std::make_shared<Project>(db);
        },
        "path_or_uri"_a,
        "Opens a project database, an SQLite file's path or a postgresql:// URI as the command\n"
        "line takes them, and loads its calendars: a Project. DatabaseError when it cannot be\n"
        "opened or is no project database (workcal init makes one).");
    m.def(
        "crew",
        [](const std::vector<const CalendarHandle*>& calendars, std::optional<int> atLeast) {
            // An omitted at_least arrives as nullopt rather than as a number, so MakeCrew can tell
            // "not given" from any count the caller passes.
            return MakeCrew(calendars, atLeast);
        },
        "calendars"_a, py::kw_only(), "at_least"_a = py::none(),
        "The crew of these calendars (of one project), of which at least `at_least` must work\n"
        "(all of them when not given).");
    m.def(
        "common",
        [](const std::vector<const CalendarHandle*>& calendars, py::handle start, py::handle end,
           std::optional<int> atLeast) {
            // The crew is a temporary that lives until this full expression ends, which is long
            // enough: the returned array owns its own memory and does not refer to the crew.
            return WorkingIntervals(*MakeCrew(calendars, atLeast), start, end);
        },
        "calendars"_a, "start"_a, "end"_a, py::kw_only(), "at_least"_a = py::none(),
        "The intervals from start to end in which at least `at_least` of the calendars work\n"
        "(all of them when not given), as Calendar.working_intervals gives them.");
    m.def(
        "zones", [] { return zone::ZoneNames(); },
        "The names of the time zones a calendar may have (\"Europe/Berlin\").");

    // The name is read without Alone: it is set once by the constructor and no method changes it,
    // so it can also be read after close().
    project
        .def_property_readonly(
            "name", [](Project& self) { return ShownName(self.Name()); },
            "The database as it may be shown (a URI without its password).")
        .def(
            "calendars",
            [](Project& self) {
                // Only C++ values are gathered inside Alone; pybind11 turns the vector of pairs
                // into a Python list after the lambda has returned. On a closed project Set()
                // raises instead of giving an empty list.
                return Alone(self, [&] {
                    Array<int> ids;
                    Array<CString> names;
                    self.Set().GetCalendarIds(ids, names);
                    std::vector<std::pair<int, std::string>> list;
                    // The two arrays are parallel: names[i] belongs to ids[i]. The names are
                    // converted to UTF-8 because pybind11 decodes a std::string as UTF-8 when it
                    // makes a str.
                    for (int i = 0; i < ids.GetCount(); ++i) {
                        list.emplace_back(ids[i], Utf8FromCString(names[i]));
                    }
                    return list;
                });
            },
            "The calendars as (id, name) pairs, in id order.")
        .def(
            "__getitem__",
            [](const std::shared_ptr<Project>& self, py::handle key) {
                return CalendarHandle(self, ResolveKey(*self, key));
            },
            "key"_a,
            "The calendar of an id (int) or a name (str). KeyError when there is none; UsageError,\n"
            "naming the ids, when several calendars have the name.")
        .def("__contains__",
             [](const std::shared_ptr<Project>& self, py::handle key) {
                 // Only a KeyError means "not in the project". Other errors, such as the
                 // UsageError for a name that several calendars share, reach the caller instead of
                 // becoming False.
                 try {
                     ResolveKey(*self, key);
                     return true;
                 } catch (const py::key_error&) {
                     return false;
                 }
             })
        .def(
            "__len__",
            [](Project& self) { return Alone(self, [&] { return self.Set().GetNumCalendars(); }); })
        .def(
            "__iter__",
            [](const std::shared_ptr<Project>& self) {
                // Takes a snapshot of the ids, so the loop over the project does not hold the lock
                // between steps and calendars may be added or deleted during it. A calendar
                // deleted meanwhile is still handed out.
                const std::vector<int> ids = Alone(*self, [&] {
                    Array<int> all;
                    Array<CString> names;
                    self->Set().GetCalendarIds(all, names);
                    std::vector<int> list;
                    for (int i = 0; i < all.GetCount(); ++i) {
                        list.push_back(all[i]);
                    }
                    return list;
                });
                // The Python list is built outside Alone, where this thread holds the GIL; the
                // returned iterator keeps the list alive.
                py::list calendars;
                for (const int id : ids) {
                    calendars.append(py::cast(CalendarHandle(self, id)));
                }
                return py::iter(calendars);
            },
            "The calendars, in id order.")
        .def(
            "new",
            [](const std::shared_ptr<Project>& self, const std::string& name, py::handle copyOf,
               std::optional<std::string> zoneName) {
                // -1 is the value New takes as "no source", giving a blank calendar. The key is
                // resolved before Alone is entered, so New checks the id again with
                // RequireCalendar in case the calendar was deleted in between.
                const int source = copyOf.is_none() ? -1 : ResolveKey(*self, copyOf);
                const int id = Alone(*self, [&] {
                    // The pointer keeps three cases apart: null leaves the zone alone (a copy
                    // keeps its source's), an empty name removes it, and another name is looked up
                    // and set.
                    return self->New(name, source, zoneName ? &*zoneName : nullptr);
                });
                return CalendarHandle(self, id);
            },
            "name"_a, "copy_of"_a = py::none(), "zone"_a = py::none(),
            "Adds a calendar named `name`, blank or as a copy of `copy_of` (its weekly pattern,\n"
            "exceptions and zone), with the zone `zone` when given (\"\" for none). The name is\n"
            "checked as the New Calendar dialog checks it; the id is drawn as it draws one.")
        .def(
            "copy",
            [](const std::shared_ptr<Project>& self, py::handle source, const std::string& name) {
                const int from = ResolveKey(*self, source);
                // No zone is passed, so the copy keeps the zone that CopyCalendar brings along
                // from the source.
                const int id = Alone(*self, [&] { return self->New(name, from, nullptr); });
                return CalendarHandle(self, id);
            },
            "source"_a, "name"_a, "A copy of calendar `source` named `name` (see new).")
        .def(
            "delete",
            [](Project& self, py::handle key) {
                const int id = ResolveKey(self, key);
                // A refused deletion raises before the set is changed. Otherwise the calendar
                // leaves the set at once, while its id waits in the project for the next save.
                Alone(self, [&] { self.Delete(id); });
            },
            "calendar"_a,
            "Deletes a calendar; the next save removes its rows. The last calendar, and one in\n"
            "use, is never deleted.")
        .def(
            "save",
            [](Project& self, py::handle overwrite, bool dropUnreadable) {
                // Keys are resolved before the save starts, so a key that cannot be resolved
                // raises with nothing written.
                const std::vector<int> ids = KeysToIds(self, overwrite);
                Alone(self, [&] { self.Save(ids, dropUnreadable); });
            },
            py::kw_only(), "overwrite"_a = py::none(), "drop_unreadable"_a = false,
            "Stores every edit since the last save, all or nothing. ConflictError (naming the\n"
            "calendars, in `calendars`) when someone else changed calendars this project changed\n"
            "too: nothing is stored then, and save(overwrite=ids) writes over their changes.\n"
            "A save that would remove stored rows the load could not read refuses, listing them,\n"
            "unless drop_unreadable is true.")
        .def(
            "reload",
            [](Project& self, py::handle calendars) {
                const std::vector<int> ids = KeysToIds(self, calendars);
                // An empty id list makes Reload load the whole set again, which drops every
                // unsaved edit, renames and deletions included.
                Alone(self, [&] { self.Reload(ids); });
            },
            "calendars"_a = py::none(),
            "Reads these calendars (ids, names or Calendars) again as stored, dropping their\n"
            "edits (\"take theirs\"); all of them, and those others added, when none are given.")
        .def(
            "watch", [](Project& self) { return NewWatch(self.Name()); },
            "A Watch of the changes that other programs commit to this project's database.")
        .def(
            "close", [](Project& self) { Alone(self, [&] { self.Close(); }); },
            "Closes the database; unsaved edits are dropped.")
        .def_property_readonly("closed", &Project::IsClosed)
        .def("__enter__", [](const std::shared_ptr<Project>& self) { return self; })
        .def("__exit__",
             [](Project& self, py::args) {
                 // Close drops the set and its connection without saving, so a block that should
                 // keep its edits has to call save() itself.
                 Alone(self, [&] { self.Close(); });
                 // False tells Python not to swallow an exception raised inside the block.
                 return false;
             })
        .def("__repr__", [](Project& self) {
            // Uses ShownName like the name property, because the raw name may be a URI with a
            // password and a repr easily ends up in logs.
            return "<workcal.Project " + ShownName(self.Name()) +
                   (self.IsClosed() ? " (closed)>" : ">");
        });
}

}  // namespace workcal::python

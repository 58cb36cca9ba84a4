/*
 * Defines the Python module: its classes for projects, calendars, crews and watches, and the
 * functions that open and combine them. A typical edit or listing has three steps: Python
 * arguments become plain C++ values with the GIL held, Alone works on the project with the GIL
 * released and the lock held, and the plain result becomes Python objects afterwards. A calendar
 * is held as a project and an id, so it is looked up anew on each call. Calendars and crews get
 * the same query methods from one template. Edits stay in memory until the project is saved.
 */
#include "python/src/Bindings.h"

#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <shared_mutex>

#include "host/Editing.h"
#include "host/TextOutput.h"
#include "interchange/HolidayImport.h"
#include "persistence/CalendarWatch.h"
#include "platform/File.h"
#include "platform/TimeZone.h"
#include "python/src/Errors.h"
#include "python/src/Moments.h"
#include "python/src/Queries.h"
#include "service/CalendarEdits.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace workcal::python {

namespace {

// LocalOfDate multiplies by this and DateAt divides by it, so a date is a whole number of these.
constexpr std::int64_t kDay = 86400;

// Runs `edit` with the GIL released and the project's lock held alone.
template <typename Edit>
auto Alone(Project& project, Edit&& edit) -> decltype(edit()) {
    // The GIL is given up before the lock is waited for. Waiting with it held would stop the other
    // Python threads for as long as the lock is taken, and would deadlock with a lock holder that
    // needs the GIL. For the same reason `edit` must neither touch nor return a Python object.
    py::gil_scoped_release released;
    // Declared after `released` and so destroyed first: the lock is free before this thread waits
    // for the GIL again, also when `edit` throws. `edit` must not call Alone, ResolveKey or
    // MakeCrew, which would lock a second time on the same thread.
    std::unique_lock lock(project.Lock());
    return edit();
}

// --- Dates and shifts as the library keeps them ---

std::int64_t SecondOfDay(const COleDateTime& time) {
    // Runs from 0 to 86399, so a shift that ends at midnight comes out with an end of 0.
    return time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond();
}

// A time of day in `date` is dropped: the result is the day's number times 86400. Neighbouring
// dates therefore differ by exactly kDay, which the exceptions property uses to step through a run
// of dates.
std::int64_t LocalOfDate(const COleDateTime& date) {
    return DaysFromCivil(date.GetYear(), static_cast<unsigned>(date.GetMonth()),
                         static_cast<unsigned>(date.GetDay())) *
           kDay;
}

// The way back from LocalOfDate. `what` names the argument in the message: a start in the year 50
// is refused with "start: calendars hold the years 100 to 9999".
COleDateTime DateAt(std::int64_t local, const char* what) {
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    CivilFromDays(local / kDay, &year, &month, &day);
    if (year < 100 || year > 9999) {
        Raise(ErrorKind::usage, std::string(what) + ": calendars hold the years 100 to 9999");
    }
    return COleDateTime(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 0,
                        0, 0);
}

// Shifts as plain data: (start, end) seconds of the day, an end of 0 meaning 24:00.
using ShiftList = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Pairs the arrays by index and stops at the shorter one. A day of 08:00-12:00 and 16:00-24:00
// becomes (28800, 43200) and (57600, 0). The result holds no Python objects, so it may be built
// inside Alone.
ShiftList ShiftsOf(const Array<COleDateTime>& starts, const Array<COleDateTime>& ends) {
    ShiftList shifts;
    for (int i = 0; i < starts.GetCount() && i < ends.GetCount(); ++i) {
        shifts.emplace_back(SecondOfDay(starts[i]), SecondOfDay(ends[i]));
    }
    return shifts;
}

// Creates Python objects and so needs the GIL: callers run it after Alone has returned.
py::list ShiftsAsPython(const ShiftList& shifts) {
    py::list list;
    for (const auto& [start, end] : shifts) {
        list.append(py::make_tuple(TimeOfDay(start), TimeOfDay(end)));
    }
    return list;
}

// Takes the seconds of one day. For 45045 the hours are 12, the minutes 45045 / 60 = 750 and 750 %
// 60 = 30, the seconds 45: "12:30:45". Seconds are written out so that a datetime.time that has
// them is not shortened on its way through the text.
std::string ClockText(std::int64_t seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}

// The shifts a Python caller gives, in the command line's words ("08:00-12:00,13:00-17:00",
// "off"): a str as it is; a sequence of (start, end) pairs of datetime.time or "HH:MM" texts,
// where an end of 00:00 is 24:00, the end of the day; an empty sequence or None is "off".
std::string ShiftsText(py::handle shifts) {
    // None and an empty sequence both end as "off", so ShiftsArgument sees one word for having no
    // shifts.
    if (shifts.is_none()) {
        return "off";
    }
    // Tested before the loop because a str is iterable too and would be taken apart into
    // characters. The text is passed on unparsed; ShiftsArgument reads it later.
    if (py::isinstance<py::str>(shifts)) {
        return shifts.cast<std::string>();
    }
    std::string text;
    for (py::handle pair : py::iter(shifts)) {
        // Borrowed without a type check: size() is reached only when the isinstance test before it
        // has passed, so the order of the conditions matters. A str of two characters is a
        // sequence of size 2 as well, hence the separate test for it.
        const py::sequence both = py::reinterpret_borrow<py::sequence>(pair);
        if (!py::isinstance<py::sequence>(pair) || py::isinstance<py::str>(pair) ||
            both.size() != 2) {
            throw py::type_error("each shift must be a (start, end) pair of datetime.time");
        }
        std::string parts[2];
        for (int i = 0; i < 2; ++i) {
            py::handle time = both[static_cast<size_t>(i)];
            // A time object is tried first, then a text, which is kept as given. Only an end (i ==
            // 1) turns midnight into 24:00: the pair (22:00, 00:00) gives "22:00:00-24:00", while
            // a start at midnight stays "00:00:00".
            if (const auto seconds = ReadTimeOfDay(time)) {
                parts[i] = (i == 1 && *seconds == 0) ? "24:00" : ClockText(*seconds);
            } else if (py::isinstance<py::str>(time)) {
                parts[i] = time.cast<std::string>();
            } else {
                throw py::type_error(
                    "a shift's start and end must be datetime.time (or \"HH:MM\")");
            }
        }
        // Two pairs give "08:00:00-12:00:00,13:00:00-17:00:00", the same form a caller may pass as
        // a str.
        text += (text.empty() ? "" : ",") + parts[0] + "-" + parts[1];
    }
    return text.empty() ? "off" : text;
}

// Weekdays as Python numbers them (date.weekday(): 0 Monday .. 6 Sunday), names ("mon",
// "Monday") or ranges ("mon-fri"), one or an iterable of them; as the library numbers them.
std::vector<DataCalendar::WeekDay> Weekdays(py::handle days) {
    std::vector<DataCalendar::WeekDay> found;
    // Reads one item but returns a vector, since a single text such as "mon-fri" stands for
    // several days.
    auto one = [&](py::handle day) {
        if (py::isinstance<py::str>(day)) {
            return Guarded(ErrorKind::usage,
                           [&] { return WeekdaysArgument(day.cast<std::string>()); });
        }
        // Without the bool test True would pass as weekday 1, a Tuesday.
        if (py::isinstance<py::int_>(day) && !py::isinstance<py::bool_>(day)) {
            const int number = day.cast<int>();
            if (number < 0 || number > 6) {
                Raise(ErrorKind::usage,
                      "weekday " + std::to_string(number) +
                          " is none: 0 is Monday and 6 Sunday, as date.weekday()");
            }
            // Python counts from Monday as 0, the library from Sunday as 1. Monday gives (0 + 1) %
            // 7 + 1 = 2, Saturday 7 and Sunday (6 + 1) % 7 + 1 = 1. The week property uses the
            // same formula for reading, so both must change together.
            return std::vector<DataCalendar::WeekDay>{
                static_cast<DataCalendar::WeekDay>((number + 1) % 7 + 1)};
        }
        throw py::type_error("a weekday is 0 (Monday) to 6 (Sunday), or a name like \"mon\"");
    };
    // A lone day is caught before the loop, as a str would be iterated by character and an int
    // cannot be iterated. A bool gets in here too and is then refused by `one`.
    if (py::isinstance<py::str>(days) || py::isinstance<py::int_>(days)) {
        return one(days);
    }
    for (py::handle day : py::iter(days)) {
        for (const auto d : one(day)) {
            found.push_back(d);
        }
    }
    // An empty iterable is an error rather than an edit that quietly does nothing. Repeated days
    // are kept; set_week then writes the same shifts to that day again.
    if (found.empty()) {
        Raise(ErrorKind::usage, "no weekday is given");
    }
    return found;
}

// --- The classes Python sees ---

class CalendarHandle : public CalendarSubject {
public:
    using CalendarSubject::CalendarSubject;
};

// Reads the key with the GIL held and takes the lock only for the lookup, so it has to be called
// outside Alone. The lock is free again on return: the id is known to have existed at the lookup,
// but another thread may delete the calendar before the caller takes the lock itself.
int ResolveKey(Project& project, py::handle key) {
    if (py::isinstance<CalendarHandle>(key)) {
        const auto& calendar = key.cast<const CalendarHandle&>();
        // An id has a meaning only within its project, so a Calendar of another Project object is
        // refused even when the same id exists here.
        if (&calendar.Owner() != &project) {
            Raise(ErrorKind::usage, "the calendar belongs to another project");
        }
        return calendar.Id();
    }
    // A bool falls through to the type error below, although Python counts it as an int.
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
    // `name` is a std::string by now, so the search runs without the GIL. It collects all matches
    // instead of stopping at the first, to tell an unknown name from one that several calendars
    // share.
    std::vector<int> ids = Alone(project, [&] {
        Array<int> all;
        Array<CString> names;
        project.Set().GetCalendarIds(all, names);
        std::vector<int> matching;
        for (int i = 0; i < all.GetCount(); ++i) {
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
            // Matches with the ids 3 and 7 build "3, 7", from which the caller can pick one.
            list += (list.empty() ? "" : ", ") + std::to_string(id);
        }
        Raise(ErrorKind::usage, std::to_string(ids.size()) + " calendars are named \"" +
                                    TerminalText(name) + "\" (ids " + list +
                                    "); give the id instead");
    }
    return ids.front();
}

// Iterates Python objects and may lock through ResolveKey, so it has to run before Alone. None and
// an empty iterable both give an empty list, which callers pass on as it is.
std::vector<int> KeysToIds(Project& project, py::handle keys) {
    std::vector<int> ids;
    if (keys.is_none()) {
        return ids;
    }
    // One key is told from many first: iterating the text "Site" would look up "S", "i", "t" and
    // "e".
    if (py::isinstance<py::str>(keys) || py::isinstance<py::int_>(keys) ||
        py::isinstance<CalendarHandle>(keys)) {
        ids.push_back(ResolveKey(project, keys));
        return ids;
    }
    for (py::handle key : py::iter(keys)) {
        // Only names and Calendars go through ResolveKey here; an int is taken as an id as it
        // stands.
        ids.push_back(py::isinstance<py::int_>(key) ? key.cast<int>() : ResolveKey(project, key));
    }
    return ids;
}

std::shared_ptr<Project> OwnerOf(const std::vector<const CalendarHandle*>& calendars) {
    // Must come first, as front() below needs at least one element.
    if (calendars.empty()) {
        Raise(ErrorKind::usage, "A crew needs at least one calendar.");
    }
    for (const CalendarHandle* calendar : calendars) {
        // Compares Project objects and not databases. The crew is built under the lock of a single
        // project, so its calendars have to share one.
        if (&calendar->Owner() != &calendars.front()->Owner()) {
            Raise(ErrorKind::usage, "the calendars of a crew belong to one project");
        }
    }
    return calendars.front()->SharedOwner();
}

std::shared_ptr<CrewSubject> MakeCrew(const std::vector<const CalendarHandle*>& calendars,
                                      std::optional<int> atLeast) {
    // This copy keeps the project alive during the call and is handed on to the crew.
    std::shared_ptr<Project> project = OwnerOf(calendars);
    std::vector<int> ids;
    for (const CalendarHandle* calendar : calendars) {
        ids.push_back(calendar->Id());
    }
    // Left out, the number becomes the count of the calendars, so all of them must work; a given
    // number goes to CrewSubject as it is.
    const int k = atLeast.value_or(static_cast<int>(ids.size()));
    // The ids were copied out of the Python-owned handles above, so nothing in here needs the GIL.
    return Alone(*project, [&] { return std::make_shared<CrewSubject>(project, ids, k); });
}

// A change notice watch on a project's database.
class Watch {
public:
    // Either starts the watch or throws, so a new Watch object is a started one. The GIL is
    // released for the whole start, and the guarded block works on C++ values only.
    explicit Watch(const std::string& db) : m_db(db) {
        py::gil_scoped_release released;
        Guarded(ErrorKind::database, [&] {
            m_watch = std::make_unique<CBackgroundCalendarWatch>();
            // A false result is reported as a database without change notices. The message names
            // the database through ShownName, which leaves out the password of a URI.
            if (!m_watch->Start(CStringFromUtf8(db))) {
                m_watch.reset();
                Raise(ErrorKind::database,
                      ShownName(db) +
                          ": the database sends no change notices (workcal init --add-missing "
                          "adds them)");
            }
        });
    }

    CalendarWatchReport Wait(std::optional<double> timeout) {
        // Close leaves m_watch empty, so waiting after the end of a with block raises instead of
        // dereferencing null.
        if (!m_watch) {
            Raise(ErrorKind::other, ShownName(m_db) + ": the watch is closed");
        }
        // A steady clock, so that setting the system time neither shortens nor stretches the wait.
        // A negative timeout counts as 0. Without a timeout this value is computed but not used.
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(
                               static_cast<long long>(std::max(0.0, timeout.value_or(0.0)) * 1000));
        while (true) {
            // Short waits, so that Ctrl-C reaches a caller that waits long.
            int slice = 100;
            // The last slice is cut to the time left: a timeout of 0.25 waits for about 100, 100
            // and 50 ms. Once the deadline has passed, the clamp gives 0 and not a negative wait.
            if (timeout) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      until - std::chrono::steady_clock::now())
                                      .count();
                slice = static_cast<int>(std::clamp<long long>(left, 0, 100));
            }
            CalendarWatchReport report;
            {
                // The GIL is released for the wait alone and is back at the end of this block, as
                // PyErr_CheckSignals below needs it.
                py::gil_scoped_release released;
                report = m_watch->WaitForReport(slice);
            }
            // A connection lost or made again ends the wait just as a change does, so that the
            // caller hears of it at once. The truth value of a Report tests the same three things.
            if (!report.changes.empty() || report.lost || report.reconnected) {
                return report;
            }
            // Nonzero means that a signal handler raised, for Ctrl-C usually KeyboardInterrupt.
            // The Python error is already set and only has to be carried out through the C++
            // frames.
            if (PyErr_CheckSignals() != 0) {
                throw py::error_already_set();
            }
            // Tested after the wait, so that a timeout of 0 still looks for a report once. The
            // report returned here is empty.
            if (timeout && std::chrono::steady_clock::now() >= until) {
                return report;
            }
        }
    }

    void Close() {
        // Other Python threads can run while the watch is being destroyed. A second Close has no
        // effect, as the pointer is empty by then.
        py::gil_scoped_release released;
        m_watch.reset();
    }

private:
    std::string m_db;
    std::unique_ptr<CBackgroundCalendarWatch> m_watch;
};

// Needs the GIL. Python gets None for an empty text, so callers can test for a missing reason or
// previous name with `is None`.
py::object OptionalText(const CString& text) {
    return text.IsEmpty() ? py::none() : py::object(py::str(Utf8FromCString(text)));
}

// Joined to the class text of Calendar, so that the queries need not each repeat these rules.
const char* kMomentsDoc =
    "Moments are datetime.datetime (or datetime.date, its 00:00). For a calendar without a time\n"
    "zone (floating) they are wall-clock times and carry no tzinfo; for a zoned calendar a\n"
    "datetime with tzinfo is that instant and one without is a wall-clock time of the\n"
    "calendar's zone. Microseconds are rounded to the second.";

// Called once for Calendar and once for Crew. Self is the bound C++ type, so a query added here
// must work for both types.
template <typename Class>
void DefineQueries(Class& cls) {
    using Self = typename Class::type;
    // The moments stay Python objects up to the query functions, because what a datetime means
    // depends on whether `self` has a time zone.
    cls.def(
           "working_intervals",
           [](const Self& self, py::handle start, py::handle end) {
               return WorkingIntervals(self, start, end);
           },
           "start"_a, "end"_a,
           "The working intervals that overlap start..end, cut to it, ascending, touching ones\n"
           "joined: a NumPy structured array with fields 'start' and 'end' (datetime64[s]),\n"
           "wall-clock seconds for a floating calendar, UTC for a zoned one. The GIL is\n"
           "released while they are found.")
        .def(
            "working_time",
            [](const Self& self, py::handle start, py::handle end) {
                return WorkingTime(self, start, end);
            },
            "start"_a, "end"_a, "The working time from start to end, a datetime.timedelta.")
        .def(
            "add_working_time",
            [](const Self& self, py::handle start, py::handle work) {
                return AddWorkingTime(self, start, work);
            },
            "start"_a, "work"_a,
            "The moment by which `work` (a datetime.timedelta) of working time has passed since\n"
            "start: the end of the work. A negative `work` goes backwards. None when not enough\n"
            "working time lies ahead (before the year 10000).")
        .def(
            "next_working_moment",
            [](const Self& self, py::handle at) { return NextWorkingMoment(self, at); }, "at"_a,
            "The first moment at or after `at` from which work goes on; None when there is none.")
        .def(
            "previous_working_moment",
            [](const Self& self, py::handle at) { return PreviousWorkingMoment(self, at); }, "at"_a,
            "The last moment at or before `at` up to which work went on; None when there is none.")
        .def(
            "is_working", [](const Self& self, py::handle at) { return IsWorkingMoment(self, at); },
            "at"_a, "Whether work goes on at `at` (an interval's start included, its end not).")
        .def(
            "to_ical",
            [](const Self& self, py::handle start, py::handle end,
               std::optional<std::string> path) {
                // The text is complete before the file is touched, so a query that throws leaves
                // an existing file alone. When the writing fails, the call raises and the text is
                // not returned.
                const std::string text = ICalendarText(self, start, end);
                if (path) {
                    std::string reason;
                    if (!WriteFile(*path, text, &reason)) {
                        Raise(ErrorKind::other, *path + ": cannot write the file: " + reason);
                    }
                }
                return text;
            },
            "start"_a, "end"_a, "path"_a = py::none(),
            "The working intervals from start to end as iCalendar text (one VEVENT each), also\n"
            "written to `path` when given.");
}

}  // namespace

// Registers all the classes before defining any function or method, so that pybind11 can put their
// Python names into the signatures it generates. No class gets an init: Python obtains the objects
// from calls such as open(), crew() and Project.watch().
void DefineModule(py::module_& m) {
    // Held by shared_ptr because calendars and crews are made with the same pointer: a Calendar
    // can go on working after Python has dropped its last reference to the Project.
    py::class_<Project, std::shared_ptr<Project>> project(
        m, "Project",
        "A project database opened with workcal.open(): its calendars, loaded once, the edits\n"
        "made since (kept in memory until save()), and the queries. A context manager: leaving\n"
        "the block closes it (unsaved edits are dropped). Queries may run on several threads at\n"
        "once; edits, saves and reloads wait for them and run alone.");
    // The joined text is a temporary; that is enough, as pybind11 copies the doc string while it
    // makes the class.
    py::class_<CalendarHandle> calendar(
        m, "Calendar",
        (std::string("One calendar of a project: its id, name, zone, weekly pattern and\n"
                     "exceptions, its edits (stored by Project.save()) and its queries.\n\n") +
         kMomentsDoc)
            .c_str());
    py::class_<CrewSubject, std::shared_ptr<CrewSubject>> crew(
        m, "Crew",
        "Calendars of one project that work together: its working time is every moment at\n"
        "which at least `at_least` of them work. Made by workcal.crew(); the same queries as a\n"
        "Calendar. Floating and zoned calendars make no crew; zoned ones answer on the clocks of\n"
        "the first calendar's zone.");
    py::class_<Watch> watch(
        m, "Watch",
        "Follows what other programs commit to the project's database, through its change\n"
        "notices (workcal init and init --add-missing create them). Made by Project.watch(); a\n"
        "context manager.");
    py::class_<CalendarChange> change(m, "Change", "One calendar that another program changed.");
    py::class_<CalendarWatchReport> report(
        m, "Report",
        "What one Watch.wait() saw: the changes (iterable, in id order), and whether the\n"
        "connection was lost (`lost`, `reason`) or made again (`reconnected`: the changes are\n"
        "what changed meanwhile).");

    m.def(
        "open",
        [](const std::string& db) {
            // Loading touches no Python object, so other threads run on meanwhile. The GIL is back
            // before pybind11 wraps the returned pointer.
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
            return MakeCrew(calendars, atLeast);
        },
        "calendars"_a, py::kw_only(), "at_least"_a = py::none(),
        "The crew of these calendars (of one project), of which at least `at_least` must work\n"
        "(all of them when not given).");
    m.def(
        "common",
        [](const std::vector<const CalendarHandle*>& calendars, py::handle start, py::handle end,
           std::optional<int> atLeast) {
            // The crew is a temporary that lives until the end of this expression, by which time
            // the result is complete.
            return WorkingIntervals(*MakeCrew(calendars, atLeast), start, end);
        },
        "calendars"_a, "start"_a, "end"_a, py::kw_only(), "at_least"_a = py::none(),
        "The intervals from start to end in which at least `at_least` of the calendars work\n"
        "(all of them when not given), as Calendar.working_intervals gives them.");
    m.def(
        "zones", [] { return zone::ZoneNames(); },
        "The names of the time zones a calendar may have (\"Europe/Berlin\").");

    // --- Project ---
    project
        .def_property_readonly(
            "name", [](Project& self) { return ShownName(self.Name()); },
            "The database as it may be shown (a URI without its password).")
        .def(
            "calendars",
            [](Project& self) {
                // Fills a plain vector under the lock; pybind11/stl.h turns it into a list of
                // tuples after the lambda has returned, with the GIL held.
                return Alone(self, [&] {
                    Array<int> ids;
                    Array<CString> names;
                    self.Set().GetCalendarIds(ids, names);
                    std::vector<std::pair<int, std::string>> list;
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
                // The handle keeps the id and no pointer to the calendar's data, so it does not
                // dangle when the calendar is deleted or reloaded.
                return CalendarHandle(self, ResolveKey(*self, key));
            },
            "key"_a,
            "The calendar of an id (int) or a name (str). KeyError when there is none; UsageError,\n"
            "naming the ids, when several calendars have the name.")
        .def("__contains__",
             [](const std::shared_ptr<Project>& self, py::handle key) {
                 // Only a key that names nothing gives False. A key of a wrong type still raises,
                 // and so does a name shared by several calendars.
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
                // Takes a snapshot of the ids, so a loop body may add or delete calendars without
                // upsetting the iteration. A calendar deleted meanwhile still comes up as a
                // Calendar object.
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
                py::list calendars;
                // The Python objects are made here and not in the lambda above, which runs without
                // the GIL.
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
                // -1 stands for a blank calendar. The source is resolved in a step of its own, as
                // ResolveKey takes the lock itself.
                const int source = copyOf.is_none() ? -1 : ResolveKey(*self, copyOf);
                const int id = Alone(*self, [&] {
                    // The zone has three states: a null pointer when none was given, an empty text
                    // for no zone, and a name for that zone.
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
                // The same call as in new(), with a source and a null zone, so the copy keeps the
                // zone of its source.
                const int id = Alone(*self, [&] { return self->New(name, from, nullptr); });
                return CalendarHandle(self, id);
            },
            "source"_a, "name"_a, "A copy of calendar `source` named `name` (see new).")
        .def(
            "delete",
            [](Project& self, py::handle key) {
                const int id = ResolveKey(self, key);
                Alone(self, [&] { self.Delete(id); });
            },
            "calendar"_a,
            "Deletes a calendar; the next save removes its rows. The last calendar, and one in\n"
            "use, is never deleted.")
        .def(
            "save",
            [](Project& self, py::handle overwrite, bool dropUnreadable) {
                // Without `overwrite` the list is empty, so no calendar is written over and a
                // conflict raises.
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
                // None becomes an empty list, which stands for all the calendars.
                const std::vector<int> ids = KeysToIds(self, calendars);
                Alone(self, [&] { self.Reload(ids); });
            },
            "calendars"_a = py::none(),
            "Reads these calendars (ids, names or Calendars) again as stored, dropping their\n"
            "edits (\"take theirs\"); all of them, and those others added, when none are given.")
        .def(
            "watch", [](Project& self) { return std::make_unique<Watch>(self.Name()); },
            "A Watch of the changes that other programs commit to this project's database.")
        .def(
            "close", [](Project& self) { Alone(self, [&] { self.Close(); }); },
            "Closes the database; unsaved edits are dropped.")
        .def_property_readonly("closed", &Project::IsClosed)
        .def("__enter__", [](const std::shared_ptr<Project>& self) { return self; })
        .def("__exit__",
             [](Project& self, py::args) {
                 // Runs whether or not the block raised, and does not save: a block that wants to
                 // keep its edits has to call save() before it ends. Returning false lets an
                 // exception from the block go on.
                 Alone(self, [&] { self.Close(); });
                 return false;
             })
        .def("__repr__", [](Project& self) {
            return "<workcal.Project " + ShownName(self.Name()) +
                   (self.IsClosed() ? " (closed)>" : ">");
        });

    // --- Calendar ---
    calendar.def_property_readonly("id", &CalendarHandle::Id)
        .def_property_readonly(
            "name",
            [](const CalendarHandle& self) {
                return Alone(self.Owner(), [&] {
                    // Check and the lookup share one lock, so no other thread can delete the
                    // calendar between them. FindCalendar's result is used without a null test,
                    // which relies on Check having thrown for a missing calendar.
                    self.Check();
                    return Utf8FromCString(self.Owner().Set().FindCalendar(self.Id())->GetName());
                });
            })
        .def_property_readonly(
            "zone",
            [](const CalendarHandle& self) -> std::optional<std::string> {
                std::string name = Alone(self.Owner(), [&] {
                    self.Check();
                    return self.Owner().Set().GetCalendarTimeZoneName(self.Id());
                });
                // An empty name means a floating calendar and becomes None; set_zone turns None
                // back into the empty text.
                return name.empty() ? std::nullopt : std::optional<std::string>(name);
            },
            "The calendar's time zone (\"Europe/Berlin\"), or None for a floating calendar.")
        .def_property_readonly(
            "week",
            [](const CalendarHandle& self) {
                // All seven days are read under one lock, so the pattern cannot mix the states
                // before and after another thread's edit.
                const std::vector<ShiftList> week = Alone(self.Owner(), [&] {
                    self.Check();
                    std::vector<ShiftList> days;
                    Array<COleDateTime> starts;
                    Array<COleDateTime> ends;
                    for (int weekday = 0; weekday < 7; ++weekday) {  // Python's: Monday first
                        // Monday, 0 in this loop, is asked for as 2 and Sunday, 6, as 1.
                        self.Owner().Set().GetCalendarShifts(
                            self.Id(), static_cast<DataCalendar::WeekDay>((weekday + 1) % 7 + 1),
                            starts, ends);
                        days.push_back(ShiftsOf(starts, ends));
                    }
                    return days;
                });
                py::dict pattern;
                for (int weekday = 0; weekday < 7; ++weekday) {
                    // Each weekday gets a key, so a free Sunday shows as an empty list under 6 and
                    // is not missing.
                    pattern[py::int_(weekday)] = ShiftsAsPython(week[weekday]);
                }
                return pattern;
            },
            "The weekly pattern: {weekday: [(start, end), ...]} with weekdays as date.weekday()\n"
            "numbers them (0 Monday .. 6 Sunday) and datetime.time starts and ends; an end of\n"
            "00:00 is 24:00, the end of the day; [] for a weekday without work.")
        .def_property_readonly(
            "exceptions",
            [](const CalendarHandle& self) {
                const auto dates = Alone(self.Owner(), [&] {
                    self.Check();
                    CFacilityCalendar& set = self.Owner().Set();
                    std::vector<std::pair<std::int64_t, ShiftList>> found;
                    Array<COleDateTime> firsts;
                    Array<COleDateTime> lasts;
                    set.GetCalendarExceptionDates(self.Id(), firsts, lasts);
                    Array<COleDateTime> starts;
                    Array<COleDateTime> ends;
                    for (int run = 0; run < firsts.GetCount(); ++run) {
                        // Unrolls a run, whose first and last dates both count, into one entry per
                        // date: 24 to 26 December takes three steps of kDay and gives three
                        // entries, each with the shifts looked up for its own date.
                        for (std::int64_t day = LocalOfDate(firsts[run]);
                             day <= LocalOfDate(lasts[run]); day += kDay) {
                            // The call needs this variable, but its value is not used: an empty
                            // shift list already marks a non-working date.
                            bool working = false;
                            const COleDateTime date = DateAt(day, "date");
                            set.GetCalendarExceptionTimes(self.Id(), working, date, starts, ends);
                            found.emplace_back(day, ShiftsOf(starts, ends));
                        }
                    }
                    return found;
                });
                py::dict exceptions;
                for (const auto& [day, shifts] : dates) {
                    // A dict keeps the order of insertion, so the dates come out in the order of
                    // the runs.
                    exceptions[DateOf(day)] = ShiftsAsPython(shifts);
                }
                return exceptions;
            },
            "The exceptions: {date: [(start, end), ...]} in date order; [] makes the date\n"
            "non-working.")
        .def_property_readonly("project",
                               [](const CalendarHandle& self) { return self.SharedOwner(); })
        .def(
            "rename",
            [](CalendarHandle& self, const std::string& name) {
                // The id stays the same, so this and other Calendar objects for the calendar
                // remain valid under the new name.
                Alone(self.Owner(), [&] { self.Owner().Rename(self.Id(), name); });
            },
            "name"_a, "Gives the calendar a new name, checked as new() checks one.")
        .def(
            "delete",
            [](CalendarHandle& self) {
                Alone(self.Owner(), [&] { self.Owner().Delete(self.Id()); });
            },
            "Deletes the calendar (see Project.delete).")
        .def(
            "set_week",
            [](CalendarHandle& self, py::handle days, py::handle shifts) {
                // Days and shifts are read from Python before the lock is taken, so an argument of
                // a wrong type raises before the project is touched.
                const auto weekdays = Weekdays(days);
                const std::string text = ShiftsText(shifts);
                Alone(self.Owner(), [&] {
                    self.Check();
                    // Parsed once and ahead of the first replacement, so a text that
                    // ShiftsArgument refuses leaves all the weekdays as they were.
                    const CMultiWorkShift list =
                        Guarded(ErrorKind::usage, [&] { return ShiftsArgument("shifts", text); });
                    for (const auto day : weekdays) {
                        ReplaceCalendarShifts(self.Owner().Set(), self.Id(), day, list);
                    }
                    // The mark is a call of its own, made once after the loop; a new kind of edit
                    // on the set has to make it too.
                    self.Owner().Set().Calendar(self.Id()).SetModified(true);
                });
            },
            "days"_a, "shifts"_a,
            "Gives these weekdays exactly these shifts: days as date.weekday() numbers them, names\n"
            "(\"mon\") or ranges (\"mon-fri\"), one or several; shifts a list of (start, end)\n"
            "datetime.time pairs (an end of 00:00 is 24:00), or the command line's text\n"
            "\"08:00-12:00,13:00-17:00\", or [] for none. Checked as the editor checks its rows,\n"
            "with its messages; at most five.")
        .def(
            "set_exception",
            [](CalendarHandle& self, py::handle first, py::handle last, py::handle shifts) {
                const std::int64_t from = ReadDate(first, "start");
                // Without an end the range is the single date `from`.
                const std::int64_t to = last.is_none() ? from : ReadDate(last, "end");
                // The default for `shifts` is one list object shared by all calls. It is only read
                // here and gives "off", the non-working case.
                const std::string text = ShiftsText(shifts);
                Alone(self.Owner(), [&] {
                    self.Check();
                    // Both ends belong to the range, so equal dates are one valid day and only a
                    // smaller end is refused.
                    if (to < from) {
                        Raise(ErrorKind::usage, "end is before start");
                    }
                    const CMultiWorkShift list =
                        Guarded(ErrorKind::usage, [&] { return ShiftsArgument("shifts", text); });
                    // DateAt may throw for a year out of range. It runs while the arguments are
                    // evaluated, so no exception has been replaced by then.
                    ReplaceCalendarExceptions(self.Owner().Set(), self.Id(), DateAt(from, "start"),
                                              DateAt(to, "end"), list);
                    self.Owner().Set().Calendar(self.Id()).SetModified(true);
                });
            },
            "start"_a, "end"_a = py::none(), "shifts"_a = py::list(),
            "Gives every date from start to end (datetime.date, both included; end defaults to\n"
            "start) these shifts in place of its weekday's (as set_week takes them); none makes\n"
            "the dates non-working.")
        .def(
            "clear_exceptions",
            [](CalendarHandle& self, py::handle first, py::handle last) {
                const std::int64_t from = ReadDate(first, "start");
                const std::int64_t to = last.is_none() ? from : ReadDate(last, "end");
                return Alone(self.Owner(), [&] {
                    self.Check();
                    if (to < from) {
                        Raise(ErrorKind::usage, "end is before start");
                    }
                    const int removed = RemoveCalendarExceptions(
                        self.Owner().Set(), self.Id(), DateAt(from, "start"), DateAt(to, "end"));
                    // When no date in the range had an exception, nothing has changed and the
                    // calendar is not marked as modified.
                    if (removed > 0) {
                        self.Owner().Set().Calendar(self.Id()).SetModified(true);
                    }
                    return removed;
                });
            },
            "start"_a, "end"_a = py::none(),
            "Gives the dates from start to end back to the weekly pattern; how many had an\n"
            "exception.")
        .def(
            "set_zone",
            [](CalendarHandle& self, std::optional<std::string> zoneName) {
                // None and an empty text mean the same here: no zone.
                Alone(self.Owner(),
                      [&] { self.Owner().SetZone(self.Id(), zoneName.value_or("")); });
            },
            "zone"_a,
            "Gives the calendar the time zone `zone` (\"Europe/Berlin\"), or none (None): its\n"
            "shifts stay the same wall-clock times.")
        .def(
            "import_holidays",
            [](CalendarHandle& self, const std::string& path, py::handle first, py::handle last) {
                const std::int64_t from = ReadDate(first, "start");
                const std::int64_t to = ReadDate(last, "end");
                // Reading the file, parsing it and changing the dates all happen under the
                // project's lock, so other work that needs the lock waits meanwhile. Only the
                // conversion to datetime.date is left for afterwards.
                const std::vector<std::int64_t> changed = Alone(self.Owner(), [&] {
                    self.Check();
                    if (to < from) {
                        Raise(ErrorKind::usage, "end is before start");
                    }
                    std::string contents;
                    std::string reason;
                    if (!ReadFile(path, &contents, &reason)) {
                        Raise(ErrorKind::other, path + ": cannot read the file: " + reason);
                    }
                    CFacilityCalendar& set = self.Owner().Set();
                    const COleDateTime a = DateAt(from, "start");
                    const COleDateTime b = DateAt(to, "end");
                    HolidayDates holidays;
                    ICalendarError error;
                    // The whole file is read before the first change, so one that proves unusable
                    // partway leaves the calendar as it was. The calendar's zone goes along
                    // because the date of a timed event depends on the clock: 23:00 UTC is already
                    // the next day in Berlin.
                    if (!ReadHolidayDates(contents, {a.GetYear(), a.GetMonth(), a.GetDay()},
                                          {b.GetYear(), b.GetMonth(), b.GetDay()}, holidays, error,
                                          kMostImportSteps,
                                          ImportClock{set.GetCalendarTimeZone(self.Id())})) {
                        Raise(ErrorKind::other,
                              path + (error.line > 0 ? ":" + std::to_string(error.line) : "") +
                                  ": not a usable iCalendar file: " + error.reason +
                                  "; nothing was changed");
                    }
                    std::vector<std::int64_t> dates;
                    // Default-constructed and so without shifts: as an exception it makes a date
                    // non-working.
                    const CMultiWorkShift nonWorking;
                    for (const HolidayDate& holiday : holidays.dates) {
                        // Null means that the date follows the weekly pattern; it gets an
                        // exception even if its weekday has no work anyway. An exception with
                        // shifts is replaced. One without shifts is skipped and not reported as
                        // changed.
                        const CMultiWorkShift* before =
                            set.FindCalendar(self.Id())->Exceptions().Find(holiday.date);
                        if (before != nullptr && before->IsEmpty()) {
                            continue;  // non-working already
                        }
                        ReplaceCalendarExceptions(set, self.Id(), holiday.date, holiday.date,
                                                  nonWorking);
                        dates.push_back(LocalOfDate(holiday.date));
                    }
                    // A file that brings nothing new leaves the modified mark alone.
                    if (!dates.empty()) {
                        set.Calendar(self.Id()).SetModified(true);
                    }
                    return dates;
                });
                py::list dates;
                for (const std::int64_t day : changed) {
                    dates.append(DateOf(day));
                }
                return dates;
            },
            "path"_a, "start"_a, "end"_a,
            "Makes the dates that the events of an iCalendar file cover between start and end\n"
            "(datetime.date, both included) non-working, as workcal import-holidays does (timed\n"
            "events read on the calendar's clock); returns the dates it changed. Dates that are\n"
            "non-working by an exception already are left alone.")
        .def("__eq__",
             [](const CalendarHandle& a, const CalendarHandle& b) {
                 // Equal means the same id in the same Project object, however each Calendar was
                 // obtained. The hash uses the id alone, which fits: equal calendars have equal
                 // ids, and equal ids from two projects are told apart here.
                 return &a.Owner() == &b.Owner() && a.Id() == b.Id();
             })
        .def("__hash__", [](const CalendarHandle& self) { return std::hash<int>()(self.Id()); })
        .def("__repr__", [](const CalendarHandle& self) {
            const std::string who =
                Alone(self.Owner(), [&] { return self.Owner().CalendarName(self.Id()); });
            return "<workcal.Calendar " + who + ">";
        });
    DefineQueries(calendar);

    // --- Crew ---
    crew.def_property_readonly(
            "calendars", [](const CrewSubject& self) { return self.Ids(); },
            "The ids of its calendars.")
        .def_property_readonly("at_least", &CrewSubject::AtLeast);
    DefineQueries(crew);

    // --- Watch ---
    watch
        .def("wait", &Watch::Wait, "timeout"_a = py::none(),
             "Waits at most `timeout` seconds (for ever when None) for changes that others\n"
             "commit, and returns a Report of them (empty after the timeout). The GIL is released\n"
             "while it waits.")
        .def("close", &Watch::Close)
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](Watch& self, py::args) {
            // Ends the watch with the block, after which wait() raises; false lets an exception
            // from the block go on.
            self.Close();
            return false;
        });
    // Read-only throughout: a Change records what was seen, and editing it could not alter the
    // project.
    change.def_readonly("id", &CalendarChange::id)
        .def_property_readonly(
            "kind", [](const CalendarChange& c) { return std::string(CalendarChangeWord(c.kind)); },
            "\"added\", \"changed\", \"renamed\" or \"deleted\".")
        .def_property_readonly("name",
                               [](const CalendarChange& c) { return Utf8FromCString(c.name); })
        .def_property_readonly("previous_name",
                               [](const CalendarChange& c) { return OptionalText(c.previousName); })
        .def_readonly("revision", &CalendarChange::revision)
        .def_readonly("previous_revision", &CalendarChange::previousRevision)
        .def("__repr__", [](const CalendarChange& c) {
            // Reads like <workcal.Change renamed 3 "Site" revision 5>; the name goes through
            // TerminalText, as in the error messages.
            return std::string("<workcal.Change ") + CalendarChangeWord(c.kind) + " " +
                   std::to_string(c.id) + " \"" + TerminalText(Utf8FromCString(c.name)) +
                   "\" revision " + std::to_string(c.revision) + ">";
        });
    // Each read of `changes` copies the vector into a new Python list, so appending to that list
    // leaves the report as it was.
    report.def_readonly("changes", &CalendarWatchReport::changes)
        .def_readonly("lost", &CalendarWatchReport::lost)
        .def_readonly("reconnected", &CalendarWatchReport::reconnected)
        .def_property_readonly("reason",
                               [](const CalendarWatchReport& r) { return OptionalText(r.reason); })
        .def("__len__", [](const CalendarWatchReport& r) { return r.changes.size(); })
        .def("__iter__", [](const CalendarWatchReport& r) { return py::iter(py::cast(r.changes)); })
        .def("__bool__", [](const CalendarWatchReport& r) {
            // Without this Python would judge a Report by its length, and one that only tells of a
            // lost connection would count as false.
            return !r.changes.empty() || r.lost || r.reconnected;
        });
}

}  // namespace workcal::python

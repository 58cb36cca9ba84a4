// workcal.Calendar and workcal.Crew: a calendar's data, its edits, and the queries both answer.
#include <pybind11/stl.h>

#include <optional>
#include <string>

#include "host/Editing.h"
#include "host/TextOutput.h"
#include "interchange/HolidayImport.h"
#include "platform/File.h"
#include "python/src/Access.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "python/src/Moments.h"
#include "python/src/Shifts.h"
#include "service/CalendarEdits.h"

namespace workcal {

namespace py = pybind11;
using namespace pybind11::literals;

}  // namespace workcal

namespace workcal::python {

namespace {

// Only the Calendar docstring includes this text; the docstrings of the single queries speak of
// moments without repeating these rules, so a change in how moments are read has to be reflected
// here.
const char* kMomentsDoc =
    "Moments are datetime.datetime (or datetime.date, its 00:00). For a calendar without a time\n"
    "zone (floating) they are wall-clock times and carry no tzinfo; for a zoned calendar a\n"
    "datetime with tzinfo is that instant and one without is a wall-clock time of the\n"
    "calendar's zone. Microseconds are rounded to the second.";

// Adds the same queries to either class. Self is the C++ type behind the Python class,
// CalendarHandle or CrewSubject, and every lambda forwards to a function that must accept both. A
// query added here appears on Calendar and Crew alike, and one that a crew cannot answer fails to
// compile.
template <typename Class>
void DefineQueries(Class& cls) {
    using Self = typename Class::type;
    // The moments come in as bare py::handle, so pybind11 converts nothing and accepts any object;
    // telling a date from a datetime, and refusing anything else, is left to the function called.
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
                // The text is complete before the file is touched, so an error in the moments or
                // the query leaves an existing file at `path` as it was.
                const std::string text = ICalendarText(self, start, end);
                if (path) {
                    std::string reason;
                    // A failed write raises, and the caller then does not get the text either,
                    // although it was already made.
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

// Creates both class objects first, then gives Calendar its properties and edits and Crew its two
// properties, and passes each to DefineQueries. The members that touch a calendar's data share one
// shape: Python arguments are read first, the work on the project runs inside Alone, and Python
// results are built from plain values after it.
void DefineCalendar(py::module_& m) {
    // No constructor is defined, so calling workcal.Calendar from Python raises TypeError;
    // instances can only come from C++ code that returns a CalendarHandle.
    py::class_<CalendarHandle> calendar(
        m, "Calendar",
        (std::string("One calendar of a project: its id, name, zone, weekly pattern and\n"
                     "exceptions, its edits (stored by Project.save()) and its queries.\n\n") +
         kMomentsDoc)
            .c_str());
    // Held by shared_ptr, so C++ code can hand out a crew it also keeps, and the object lives
    // until the last owner lets go. Like Calendar it has no constructor for Python.
    py::class_<CrewSubject, std::shared_ptr<CrewSubject>> crew(
        m, "Crew",
        "Calendars of one project that work together: its working time is every moment at\n"
        "which at least `at_least` of them work. Made by workcal.crew(); the same queries as a\n"
        "Calendar. Floating and zoned calendars make no crew; zoned ones answer on the clocks of\n"
        "the first calendar's zone.");

    calendar.def_property_readonly("id", &CalendarHandle::Id)
        .def_property_readonly(
            "name",
            [](const CalendarHandle& self) {
                // Check runs before the lookup because the result of FindCalendar is dereferenced
                // without a null test: the id must still be in the set at that point. The name is
                // converted inside the block, while the calendar cannot be changed by another user
                // of Alone.
                return Alone(self.Owner(), [&] {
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
                // The set reports a floating calendar as an empty zone name; Python gets None for
                // it, the same value that set_zone takes to remove a zone.
                return name.empty() ? std::nullopt : std::optional<std::string>(name);
            },
            "The calendar's time zone (\"Europe/Berlin\"), or None for a floating calendar.")
        .def_property_readonly(
            "week",
            [](const CalendarHandle& self) {
                // The seven days are collected as plain C++ lists inside Alone, and the Python
                // dict is built only after it has returned, so no Python object is created while
                // the project is held.
                const std::vector<ShiftList> week = Alone(self.Owner(), [&] {
                    self.Check();
                    std::vector<ShiftList> days;
                    Array<COleDateTime> starts;
                    Array<COleDateTime> ends;
                    for (int weekday = 0; weekday < 7; ++weekday) {  // Python's: Monday first
                        // Turns Python's weekday into the set's numbering, which starts with
                        // Sunday as 1: Monday 0 gives 1 % 7 + 1 = 2, Saturday 5 gives 7, and
                        // Sunday 6 gives 7 % 7 + 1 = 1.
                        self.Owner().Set().GetCalendarShifts(
                            self.Id(), static_cast<DataCalendar::WeekDay>((weekday + 1) % 7 + 1),
                            starts, ends);
                        // The two arrays are reused for the next weekday, so their contents are
                        // turned into a list of its own here.
                        days.push_back(ShiftsOf(starts, ends));
                    }
                    return days;
                });
                // A new dict on each read: changing it does not change the calendar, for which
                // set_week is needed. All seven keys are present, also for weekdays without work.
                py::dict pattern;
                for (int weekday = 0; weekday < 7; ++weekday) {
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
                        // The set gives exceptions as runs of dates, first and last included, and
                        // this loop opens them up: a run from 24 to 26 December yields three
                        // entries, and one whose first and last are equal yields a single entry.
                        // The shifts are asked for date by date.
                        for (std::int64_t day = LocalOfDate(firsts[run]);
                             day <= LocalOfDate(lasts[run]); day += kDay) {
                            bool working = false;
                            const COleDateTime date = DateAt(day, "date");
                            set.GetCalendarExceptionTimes(self.Id(), working, date, starts, ends);
                            found.emplace_back(day, ShiftsOf(starts, ends));
                        }
                    }
                    return found;
                });
                py::dict exceptions;
                // A dict keeps the order of insertion, so the promised date order rests on the
                // runs arriving in ascending order; nothing sorts them here.
                for (const auto& [day, shifts] : dates) {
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
                // Rename, Delete and SetZone are operations of the owner, which gets the id and
                // does the rest. The edits below that change the set directly have to call Check
                // and SetModified themselves.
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
                // Both arguments are read before Alone is entered, so Python objects are dealt
                // with outside it and a bad day or an object of the wrong kind raises before the
                // project is involved.
                const auto weekdays = Weekdays(days);
                const std::string text = ShiftsText(shifts);
                Alone(self.Owner(), [&] {
                    self.Check();
                    // The shifts are parsed and checked once, before the loop. A bad list
                    // therefore raises a usage error with no weekday changed, instead of leaving
                    // some of them replaced.
                    const CMultiWorkShift list =
                        Guarded(ErrorKind::usage, [&] { return ShiftsArgument("shifts", text); });
                    for (const auto day : weekdays) {
                        ReplaceCalendarShifts(self.Owner().Set(), self.Id(), day, list);
                    }
                    // Set without comparing old and new shifts, so giving a weekday the pattern it
                    // already has marks the calendar as modified too.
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
                // Without an end the range is the single date `start`. The names passed to
                // ReadDate are those of the Python arguments, not of the C++ parameters.
                const std::int64_t to = last.is_none() ? from : ReadDate(last, "end");
                // The default for `shifts` is one list object made when the method is defined and
                // shared by all calls, so it must only be read, never changed.
                const std::string text = ShiftsText(shifts);
                Alone(self.Owner(), [&] {
                    self.Check();
                    // Equal dates pass, being a range of one day. The test stands after Check, so
                    // a calendar that can no longer be used is reported before a wrong range.
                    if (to < from) {
                        Raise(ErrorKind::usage, "end is before start");
                    }
                    const CMultiWorkShift list =
                        Guarded(ErrorKind::usage, [&] { return ShiftsArgument("shifts", text); });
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
                    // Only a real removal counts as a change: a range without exceptions returns 0
                    // and leaves the modified mark as it was.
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
                // The block reads the file, edits the calendar and returns the changed days as
                // plain numbers; they become datetime.date objects only after it. A wrong range
                // raises a usage error, while an unreadable or unusable file raises one of kind
                // `other`.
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
                    // The whole file is evaluated before the first edit, which is what makes
                    // "nothing was changed" in the message below true. The calendar's own zone
                    // goes in because a timed event can fall on different dates on different
                    // clocks.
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
                    // A default-constructed list has no shifts, and an exception without shifts
                    // makes its date non-working.
                    const CMultiWorkShift nonWorking;
                    for (const HolidayDate& holiday : holidays.dates) {
                        // Null means the date follows its weekday and gets an exception, even on a
                        // weekday without work, so a holiday on a free Sunday is still added and
                        // returned. An exception with shifts is overwritten. The pointer is used
                        // only before the replacement, which may alter the entry it points to.
                        const CMultiWorkShift* before =
                            set.FindCalendar(self.Id())->Exceptions().Find(holiday.date);
                        if (before != nullptr && before->IsEmpty()) {
                            continue;  // non-working already
                        }
                        ReplaceCalendarExceptions(set, self.Id(), holiday.date, holiday.date,
                                                  nonWorking);
                        dates.push_back(LocalOfDate(holiday.date));
                    }
                    // Importing the same file again finds every date non-working already, returns
                    // an empty list and does not mark the calendar as modified.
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
                 // Two handles are equal when they name the same id in the same open project
                 // object, compared by address; the same database opened as two objects gives
                 // unequal calendars.
                 return &a.Owner() == &b.Owner() && a.Id() == b.Id();
             })
        .def("__hash__", [](const CalendarHandle& self) { return std::hash<int>()(self.Id()); })
        .def("__repr__", [](const CalendarHandle& self) {
            // Goes by the id through CalendarName and makes no Check call of its own, unlike the
            // `name` property.
            const std::string who =
                Alone(self.Owner(), [&] { return self.Owner().CalendarName(self.Id()); });
            return "<workcal.Calendar " + who + ">";
        });
    DefineQueries(calendar);

    // A crew gets no edits, only what it was made from and the shared queries; its calendars are
    // changed through their own Calendar objects.
    crew.def_property_readonly(
            "calendars", [](const CrewSubject& self) { return self.Ids(); },
            "The ids of its calendars.")
        .def_property_readonly("at_least", &CrewSubject::AtLeast);
    DefineQueries(crew);
}

}  // namespace workcal::python

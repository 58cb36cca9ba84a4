// workcal.Watch, workcal.Report and workcal.Change: the change notices of a project's database.
#include <pybind11/stl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "host/Session.h"
#include "host/TextOutput.h"
#include "persistence/CalendarWatch.h"
#include "python/src/Bindings.h"
#include "python/src/Errors.h"

namespace workcal {

namespace py = pybind11;
using namespace pybind11::literals;

}  // namespace workcal

namespace workcal::python {

namespace {

// A change notice watch on a project's database.
class Watch {
public:
    // Either leaves a started watch in m_watch or throws, so a new object is never without one.
    explicit Watch(const std::string& db) : m_db(db) {
        // Held to the end of the constructor, so other Python threads run while the watch is
        // started.
        py::gil_scoped_release released;
        Guarded(ErrorKind::database, [&] {
            m_watch = std::make_unique<CBackgroundCalendarWatch>();
            if (!m_watch->Start(CStringFromUtf8(db))) {
                m_watch.reset();
                Raise(ErrorKind::database,
                      ShownName(db) +
                          ": the database sends no change notices (workcal init --add-missing "
                          "adds them)");
            }
        });
    }

    // Waits in slices of at most 100 ms until a report has news, a signal handler raises, or the
    // time is up. The GIL is held except during the slice itself.
    CalendarWatchReport Wait(std::optional<double> timeout) {
        if (!m_watch) {
            Raise(ErrorKind::other, ShownName(m_db) + ": the watch is closed");
        }
        // The steady clock keeps the deadline unmoved when the system time is set. A negative
        // timeout counts as 0, and fractions of a millisecond are cut off. Without a timeout this
        // value is just the present moment, and the tests of `timeout` below keep it from being
        // used.
        const auto until = std::chrono::steady_clock::now() +
                           std::chrono::milliseconds(
                               static_cast<long long>(std::max(0.0, timeout.value_or(0.0)) * 1000));
        while (true) {
            // Short waits, so that Ctrl-C reaches a caller that waits long.
            int slice = 100;
            if (timeout) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                      until - std::chrono::steady_clock::now())
                                      .count();
                // The last slice is shortened to what is left: a timeout of 0.25 s waits about
                // 100, 100 and 50 ms. The lower bound of 0 covers a deadline that passed since the
                // last check.
                slice = static_cast<int>(std::clamp<long long>(left, 0, 100));
            }
            CalendarWatchReport report;
            {
                // The inner block ends the release before the signal check below, which needs the
                // GIL.
                py::gil_scoped_release released;
                report = m_watch->WaitForReport(slice);
            }
            // A lost or renewed connection ends the wait even when no calendar changed. This comes
            // before the signal check, so that a report with news is returned and not dropped for
            // an interrupt.
            if (!report.changes.empty() || report.lost || report.reconnected) {
                return report;
            }
            // Runs the Python signal handlers that are due; nonzero means that one raised
            // (KeyboardInterrupt for Ctrl-C), and error_already_set carries that exception to the
            // caller.
            if (PyErr_CheckSignals() != 0) {
                throw py::error_already_set();
            }
            // Checked after the wait, so a timeout of 0 still looks once for a report.
            if (timeout && std::chrono::steady_clock::now() >= until) {
                return report;
            }
        }
    }

    // Destroys the background watch with the GIL released. Closing again does nothing, and a later
    // Wait raises the error for a closed watch.
    void Close() {
        py::gil_scoped_release released;
        m_watch.reset();
    }

private:
    // Kept after the start for the message of a closed watch.
    std::string m_db;
    std::unique_ptr<CBackgroundCalendarWatch> m_watch;
};

// An empty text becomes None. The cast to py::object gives both branches of the conditional a
// common type.
py::object OptionalText(const CString& text) {
    return text.IsEmpty() ? py::none() : py::object(py::str(Utf8FromCString(text)));
}

}  // namespace

// Python takes over the ownership of the watch. The cast needs the class to be registered, so
// DefineWatch must have run before.
py::object NewWatch(const std::string& db) {
    return py::cast(std::make_unique<Watch>(db));
}

void DefineWatch(py::module_& m) {
    // No constructor is bound, so Python code cannot make a Watch by calling the class; NewWatch
    // does it. All three classes are declared before their methods, so that pybind11 knows Report
    // by its Python name when it writes the signature of wait.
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

    watch
        .def("wait", &Watch::Wait, "timeout"_a = py::none(),
             "Waits at most `timeout` seconds (for ever when None) for changes that others\n"
             "commit, and returns a Report of them (empty after the timeout). The GIL is released\n"
             "while it waits.")
        .def("close", &Watch::Close)
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](Watch& self, py::args) {
            self.Close();
            // False lets an exception raised inside the with block go on to the caller.
            return false;
        });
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
            // The name goes through TerminalText here, while the `name` property gives it as it
            // is.
            return std::string("<workcal.Change ") + CalendarChangeWord(c.kind) + " " +
                   std::to_string(c.id) + " \"" + TerminalText(Utf8FromCString(c.name)) +
                   "\" revision " + std::to_string(c.revision) + ">";
        });
    report.def_readonly("changes", &CalendarWatchReport::changes)
        .def_readonly("lost", &CalendarWatchReport::lost)
        .def_readonly("reconnected", &CalendarWatchReport::reconnected)
        .def_property_readonly("reason",
                               [](const CalendarWatchReport& r) { return OptionalText(r.reason); })
        .def("__len__", [](const CalendarWatchReport& r) { return r.changes.size(); })
        .def("__iter__", [](const CalendarWatchReport& r) { return py::iter(py::cast(r.changes)); })
        .def("__bool__", [](const CalendarWatchReport& r) {
            // Without this, Python would take the truth of a report from __len__, and one with 0
            // changes but `lost` set would count as false. This is the same test that ends Wait
            // early, so a report is false just when the timeout ended the wait.
            return !r.changes.empty() || r.lost || r.reconnected;
        });
}

}  // namespace workcal::python

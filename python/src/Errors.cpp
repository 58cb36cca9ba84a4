/*
 * Builds the Python exception classes and turns a C++ BindingError into an instance of the
 * matching one. DefineErrors fills the four global class pointers through NewClass and then
 * registers a translator that picks among them with ClassOf. Separately, the message hook appends
 * the text of each box to a list of its own thread, and TakeShownMessages drains that list;
 * Guarded in the header uses the drained text to throw through Raise.
 */
#include "python/src/Errors.h"

#include <pybind11/stl.h>

#include "platform/MessageBox.h"

namespace workcal {

namespace py = pybind11;

}  // namespace workcal

namespace workcal::python {

namespace {

// The classes, made once at import and kept for the life of the interpreter.
PyObject* g_error = nullptr;
PyObject* g_usageError = nullptr;
PyObject* g_databaseError = nullptr;
PyObject* g_conflictError = nullptr;

thread_local std::vector<std::string> t_shown;  // the boxes shown on this thread

// A kind that has no class of its own here ends in g_error, the base of the others, so `except
// workcal.Error` still catches it.
PyObject* ClassOf(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::usage:
            return g_usageError;
        case ErrorKind::database:
            return g_databaseError;
        case ErrorKind::conflict:
            return g_conflictError;
        case ErrorKind::other:
            break;
    }
    return g_error;
}

// Returns the new reference that Python hands out, which the caller's global then keeps. With null
// `bases` Python derives the class from Exception.
PyObject* NewClass(py::module_& module, const char* name, const char* doc, PyObject* bases) {
    const std::string qualified = std::string("workcal.") + name;
    PyObject* made = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
    if (made == nullptr) {
        throw py::error_already_set();
    }
    module.add_object(name, py::handle(made));  // the module holds a reference of its own
    return made;
}

}  // namespace

void Raise(ErrorKind kind, std::string message) {
    throw BindingError{kind, std::move(message), {}};
}

void DefineErrors(py::module_& module) {
    g_error =
        NewClass(module, "Error",
                 "A failure of workcal, with the library's own sentence as its message.", nullptr);
    // g_error has to be made before this line because it is a base here. ValueError as the second
    // base lets a plain `except ValueError` catch a UsageError too.
    py::tuple usageBases = py::make_tuple(py::handle(g_error), py::handle(PyExc_ValueError));
    g_usageError =
        NewClass(module, "UsageError",
                 "Bad arguments: an unknown weekday, shifts the editor would refuse, a name that\n"
                 "is empty or taken, a moment that the calendar's clocks skip.",
                 usageBases.ptr());
    g_databaseError = NewClass(
        module, "DatabaseError",
        "The database could not be opened, read or written; nothing of a failed save is stored.",
        g_error);
    g_conflictError = NewClass(
        module, "ConflictError",
        "A save refused because someone else changed calendars that this project changed too.\n"
        "Nothing was stored; `calendars` holds their ids. Project.save(overwrite=ids) writes\n"
        "over their changes, Project.reload(ids) takes theirs.",
        g_databaseError);

    py::register_exception_translator([](std::exception_ptr thrown) {
        // An exception of another type leaves this try uncaught, and pybind11 then offers it to
        // the next translator.
        try {
            if (thrown) {
                std::rethrow_exception(thrown);
            }
        } catch (const BindingError& e) {
            // The instance is made by hand, not left to PyErr_SetObject, because `calendars` needs
            // an object to be set on.
            py::object error = py::reinterpret_borrow<py::object>(ClassOf(e.kind))(e.message);
            if (e.kind == ErrorKind::conflict) {
                error.attr("calendars") = py::tuple(py::cast(e.calendars));
            }
            PyErr_SetObject(ClassOf(e.kind), error.ptr());
        }
    });
}

void InstallMessageHook() {
    SetMessageBoxHandler([](const CString& text, UINT type) {
        t_shown.push_back(Utf8FromCString(text));
        return UnattendedAnswer(type);
    });
}

std::string TakeShownMessages() {
    std::string joined;
    for (std::string text : t_shown) {
        // Trims the loop's own copy, so the texts "A.\n" and "B" join as "A.; B".
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
            text.pop_back();
        }
        joined += (joined.empty() ? "" : "; ") + text;
    }
    t_shown.clear();
    return joined;
}

}  // namespace workcal::python

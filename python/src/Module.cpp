// The extension module workcal._workcal; the package workcal (python/workcal/__init__.py)
// re-exports it.
#include <pybind11/pybind11.h>

#include "python/src/Bindings.h"
#include "python/src/Errors.h"
#include "python/src/Moments.h"

namespace workcal::python {
namespace {

void Define(pybind11::module_& module) {
    InitMoments();
    InstallMessageHook();  // nothing the library shows is printed: it becomes an exception
    DefineErrors(module);
    DefineCalendar(module);
    DefineWatch(module);
    DefineProject(module);
}

}  // namespace
}  // namespace workcal::python

PYBIND11_MODULE(_workcal, module) {
    module.doc() = "workcal's calendars from Python (the extension module of the package workcal).";
    workcal::python::Define(module);
}

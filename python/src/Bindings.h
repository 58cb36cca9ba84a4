// The package's classes and functions: Project, Calendar, Crew, Watch and their data, and
// workcal.open, workcal.crew, workcal.common, workcal.zones.
#pragma once

#include <pybind11/pybind11.h>

namespace workcal::python {

void DefineModule(pybind11::module_& module);

}  // namespace workcal::python

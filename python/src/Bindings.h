// The package's classes and functions, each group defined by a file of its own: Calendar and
// Crew (CalendarBindings.cpp), Watch, Report and Change (WatchBindings.cpp), Project and
// workcal.open, workcal.crew, workcal.common, workcal.zones (ProjectBindings.cpp).
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace workcal::python {

// In this order: the classes that the later ones return come first.
void DefineCalendar(pybind11::module_& module);
void DefineWatch(pybind11::module_& module);
void DefineProject(pybind11::module_& module);

// A workcal.Watch of the project database `db` (WatchBindings.cpp).
pybind11::object NewWatch(const std::string& db);

}  // namespace workcal::python

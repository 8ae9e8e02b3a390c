#pragma once

// The classes pybind11 made for the module, found as the subclasses of pybind11's common
// base (which every class it makes derives from), walked without recursion.

#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// The base pybind11 gives every class it makes ("pybind11_object"), found below one of
/// `module`'s classes, or null when the module has none.
PyTypeObject* common_base_below(const pybind11::module_& module);

/// Every class derived from `base` so far, each once: the classes pybind11 has made, in
/// this module and any other, and the classes derived from them in Python.
std::vector<pybind11::object> classes_under(PyTypeObject* base);

/// The classes of `module` and its submodules among `classes`: those whose full name is
/// "<module>.<name>" (pybind11 names its heap types so).
std::vector<pybind11::object> classes_of(const pybind11::module_& module, const std::vector<pybind11::object>& classes);

}  // namespace tarvensim_python::binding_kit

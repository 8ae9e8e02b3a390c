#pragma once

// An instance whose C++ value was never made converts to no C++ reference.
//
// `Class.__new__(Class)` gives an instance without a value (its `__init__` makes one),
// and an instance whose `__init__` failed stays so. pybind11's conversion of such an
// instance allocates the value's memory uninitialised and hands it on, for the
// placement-new constructors of its old style; a method or property then reads that
// memory. The module's classes have no such constructor, so here the allocation
// refuses: the instance does not convert, as an object of another class does not,
// and each function refuses it in its own words. A converted instance pays nothing.

#include <pybind11/pybind11.h>

namespace tarvensim_python::binding_kit {

/// Makes every pybind11 class of `module` and its submodules, as they are when called,
/// refuse the conversion of an instance whose value was never made.
void refuse_unmade_values(pybind11::module_& module);

}  // namespace tarvensim_python::binding_kit

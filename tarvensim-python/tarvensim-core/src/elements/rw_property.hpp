#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// Adds a read-write property `name` to `cls` whose deletion raises AttributeError
/// "can't delete attribute", as Python's own read-write properties used to say.
void def_rw_property(pybind11::handle cls, const char* name, pybind11::cpp_function getter,
                     pybind11::cpp_function setter, const char* doc);

}  // namespace tarvensim_python::elements

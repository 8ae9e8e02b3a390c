#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::model {

/// Adds the enumeration class `Shape`: the source shape kind of a geometry as the
/// user described it, before compilation.
void add_shape(pybind11::module_& module);

}  // namespace tarvensim_python::model

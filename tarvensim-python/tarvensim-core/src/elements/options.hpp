#pragma once

// The Python class `Options`: the model-wide simulation options (time step,
// gravity, solver limits, gravity and contact switches), reached through
// `SceneModel.options`.

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

struct PyOptions {
  pybind11::object model;
};

/// Adds `Options` and `SceneModel.options`.
void add_options(pybind11::module_& module);

}  // namespace tarvensim_python::elements

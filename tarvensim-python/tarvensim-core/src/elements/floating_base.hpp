#pragma once

#include <cstddef>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// The handle of one floating base: its SceneModel and its index, no world state.
struct PyFloatingBase {
  pybind11::object model;
  std::size_t index = 0;
};

/// Adds the class `FloatingBase`.
void add_floating_base(pybind11::module_& module);

}  // namespace tarvensim_python::elements

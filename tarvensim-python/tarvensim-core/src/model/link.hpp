#pragma once

#include <cstddef>

#include <pybind11/pybind11.h>

namespace tarvensim_python::model {

/// The handle of one link: its SceneModel and its index, no world state.
struct PyLink {
  pybind11::object model;
  std::size_t index = 0;
};

/// Adds the class `Link`.
void add_link(pybind11::module_& module);

}  // namespace tarvensim_python::model

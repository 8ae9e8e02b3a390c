#pragma once

#include <cstddef>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// The handle of one hinge, slide or ball joint: its SceneModel and its index.
struct PyJoint {
  pybind11::object model;
  std::size_t index = 0;
};

/// Adds the class `Joint`.
void add_joint(pybind11::module_& module);

}  // namespace tarvensim_python::elements

#pragma once

#include <cstddef>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// The handle of one stored keyframe: its SceneModel and its index.
struct PyKeyframe {
  pybind11::object model;
  std::size_t index = 0;
};

/// Adds the class `Keyframe`.
void add_keyframe(pybind11::module_& module);

}  // namespace tarvensim_python::elements

#pragma once

// The Python classes `RenderCamera` (a camera of the launched model) and
// `SystemCamera` (the window's own camera): light handles that read and change the
// client's camera mirror of their `RenderApp` every time.

#include <cstddef>

#include <pybind11/pybind11.h>

namespace tarvensim_python::render_app {

struct PyRenderCamera {
  pybind11::object app;
  /// The camera's number in model camera order.
  std::size_t camera = 0;
  /// The scene (instance) number.
  std::size_t scene = 0;
};

struct PySystemCamera {
  pybind11::object app;
};

/// Adds `RenderCamera` and `SystemCamera`.
void add_cameras(pybind11::module_& module);

}  // namespace tarvensim_python::render_app

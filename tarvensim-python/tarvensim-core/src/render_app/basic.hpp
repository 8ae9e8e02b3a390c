#pragma once

// The value classes `RenderSettings` (the global switches of a launch) and `Color` (an
// RGBA colour of four 32-bit floats, range-checked only where it is used). Both are
// copied out of their Python objects whenever the system takes one.

#include <pybind11/pybind11.h>

#include "tarven_render/load_model/render_launch_settings.hpp"

namespace tarvensim_python::render_app {

struct PyRenderSettings {
  tarven_render::load_model::RenderSettings settings;

  /// No simplification; shadows, SSAO, SSGI and OIT on; lights per world.
  static PyRenderSettings quality();
  /// Simplified meshes, no effects, shared lights.
  static PyRenderSettings performance();
  /// What `launch` uses without settings: shadows, SSAO and OIT on, SSGI off, shared lights.
  static PyRenderSettings launch_default();
};

struct PyColor {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
};

/// Adds `Color` and `RenderSettings`.
void add_basic(pybind11::module_& module);

}  // namespace tarvensim_python::render_app

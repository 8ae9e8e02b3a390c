#pragma once

// The Python class `RenderGizmos`: immediate-mode debug shapes and the switches of the
// scene's own gizmos. Each call checks its arguments and records one command in the
// render client's `GizmosCommands`, which the next sync sends.

#include <pybind11/pybind11.h>

namespace tarvensim_python::render_app {

/// Handed out by `RenderApp.gizmos`; holds its app and nothing else.
struct PyRenderGizmos {
  pybind11::object app;
};

/// Adds `RenderGizmos` (after `Color`, whose white is its calls' default colour).
void add_gizmos(pybind11::module_& module);

}  // namespace tarvensim_python::render_app

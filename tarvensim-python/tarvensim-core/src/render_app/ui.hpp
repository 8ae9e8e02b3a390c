#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::render_app {

/// The Python class `RenderUI`: the user controls of a render app's window. It holds
/// only its app; every read of `RenderApp.ui` makes a new one.
struct RenderUI {
  pybind11::object app;
};

/// Adds `RenderUI`.
void add_render_ui(pybind11::module_& module);

}  // namespace tarvensim_python::render_app

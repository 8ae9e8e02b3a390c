#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::render_app {

/// The Python class `RenderOpt`: the switches of a render app's window that can change
/// while it runs. It holds only its app; every read of `RenderApp.opt` makes a new one.
struct RenderOpt {
  pybind11::object app;
};

/// Adds `RenderOpt`.
void add_render_opt(pybind11::module_& module);

}  // namespace tarvensim_python::render_app

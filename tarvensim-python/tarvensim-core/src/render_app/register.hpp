#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::render_app {

inline constexpr const char* kRenderDoc = "Render the simulation in a window or headless, from Python.";

/// Fills `tarvensim.render`: `RenderApp` and `Input`, the render errors, then `RenderOpt`,
/// `RenderUI`, `Color`, `RenderSettings`, `Image`, `RenderCamera` and `SystemCamera`.
void fill_render(pybind11::module_& module);

}  // namespace tarvensim_python::render_app

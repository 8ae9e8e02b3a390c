#pragma once

// The Python class `RenderWidgets`: the widget calls of one `RenderApp`, handed out by
// its `widgets` property; and the submodule `tarvensim.render.widgets`.

#include <pybind11/pybind11.h>

namespace tarvensim_python::render_app::widgets {

struct PyRenderWidgets {
  /// The `RenderApp` object.
  pybind11::object app;
};

/// Adds `RenderWidgets` and `Layout`.
void add_render_widgets(pybind11::module_& render);

/// Creates the submodule "widgets" with `CameraViewport` and `ImageWidget`, attaches it
/// to `render` and enters it into the interpreter's module table.
void register_widgets_submodule(pybind11::module_& render);

}  // namespace tarvensim_python::render_app::widgets

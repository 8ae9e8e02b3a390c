#pragma once

// What every widget call checks first: an open render app with a window, whose client
// keeps the `Widgets` state.

#include <string>

#include <pybind11/pybind11.h>

#include "render_app/render_app.hpp"
#include "tarven_render/widget/widgets.hpp"

namespace tarvensim_python::render_app::widgets {

/// The client's widgets: RenderClosedError "Render app is closed" once closed, then
/// RuntimeError "Widgets are unavailable in headless render mode" without a window.
tarven_render::widget::Widgets& widgets_of(PyRenderApp& app);

/// RuntimeError "The widget has been destroyed".
[[noreturn]] void raise_destroyed();

/// Raises the builtin exception `type` with `message`.
[[noreturn]] void raise_builtin(PyObject* type, const std::string& message);

}  // namespace tarvensim_python::render_app::widgets

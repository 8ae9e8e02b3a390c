/*
 * Yields the client's live widget state or raises RuntimeError when there is none, with one helper
 * behind the errors set here.
 */
#include "render_app/widgets/widgets_state.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app::widgets {

void raise_builtin(PyObject* type, const std::string& message) {
  PyErr_SetString(type, message.c_str());
  // `error_already_set` picks up the pending Python error, so it must be set first.
  throw py::error_already_set();
}

tarven_render::widget::Widgets& widgets_of(PyRenderApp& app) {
  auto* widgets = app.client().states().state_mut<tarven_render::widget::Widgets>();
  if (widgets == nullptr) raise_builtin(PyExc_RuntimeError, "Widgets are unavailable in headless render mode");
  return *widgets;
}

void raise_destroyed() { raise_builtin(PyExc_RuntimeError, "The widget has been destroyed"); }

}  // namespace tarvensim_python::render_app::widgets

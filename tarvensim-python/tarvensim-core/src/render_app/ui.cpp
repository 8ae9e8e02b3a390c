/*
 * Puts buttons and toggles into a running render app's window and remembers the Python callable
 * behind each one. Both Python methods convert their arguments, then go through `add_control`,
 * which hands the control to the client's `UiOperator` and files the callable in the app's
 * `UiCallbacks` under the id it gets back. `sync` later finds the callable by that same id when
 * the service reports a click or change.
 */
#include "render_app/ui.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "binding_kit/arguments.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/element_support.hpp"
#include "render_app/render_app.hpp"
#include "tarven_render/gui/ui_operator.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

namespace gui = tarven_render::gui;
using Callbacks = std::map<std::uint64_t, py::object> UiCallbacks::*;

/// Adds `control` to the open app of `ui` and keeps `callback` for its id, under the
/// app's exclusive borrow (a control callback running inside `sync` meets "Already
/// borrowed").
std::uint64_t add_control(const RenderUI& ui, gui::UIType control, Callbacks callbacks, py::handle callback) {
  PyRenderApp& app = ui.app.cast<PyRenderApp&>();
  // Held until return, so the new control and its map entry are made under one borrow; a throw in
  // between releases it too.
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  tarven_render::client::RenderApp& client = app.client();
  // The id exists only once the control is added, so the callable has to be stored second.
  const std::uint64_t id = gui::UiOperator::of(client.states()).add(std::move(control));
  (app.ready->callbacks.*callbacks)[id] = py::reinterpret_borrow<py::object>(callback);
  return id;
}

std::uint64_t add_button(const RenderUI& ui, py::handle label, py::handle on_click) {
  // The label is converted before `add_control` borrows the app, so a bad label raises with
  // nothing added.
  gui::ButtonType button{binding_kit::extract_str(label, "label")};
  return add_control(ui, std::move(button), &UiCallbacks::click, on_click);
}

std::uint64_t add_toggle(const RenderUI& ui, py::handle label, py::handle default_value, py::handle on_changed) {
  // `UiCallbacks::toggle` must go with a `ToggleType`: `invoke_toggle` searches that map alone and
  // passes the new bool, whereas callables in `click` are called with no argument.
  gui::ToggleType toggle{binding_kit::extract_str(label, "label"), binding_kit::extract_bool(default_value, "default")};
  return add_control(ui, std::move(toggle), &UiCallbacks::toggle, on_changed);
}

constexpr const char* kRenderUiDoc =
    "The RenderUI object represents the user interface of the render app.\n\n"
    "It allows adding buttons, toggles and other UI elements to the render window; their callbacks run in "
    "`RenderApp.sync` after the click or change.";

}  // namespace

void add_render_ui(py::module_& module) {
  binding_kit::class_<RenderUI> cls(module, "RenderUI", kRenderUiDoc, binding_kit::gc_members<&RenderUI::app>());
  elements::refuse_construction(cls, "RenderUI");
  cls.def("add_button", &add_button, py::arg("label"), py::arg("on_click"),
          "add_button($self, label, on_click)\nAdd a button to the user interface.\n\n"
          "Args:\n    label (str): The label of the button.\n"
          "    on_click (Callable[[], None]): Called with no argument when the button is clicked.\n\n"
          "Returns:\n    int: The ID of the button.");
  cls.def("add_toggle", &add_toggle, py::arg("label"), py::arg("default"), py::arg("on_changed"),
          "add_toggle($self, label, default, on_changed)\nAdd a toggle to the user interface.\n\n"
          "Args:\n    label (str): The label of the toggle.\n    default (bool): The default state of the toggle.\n"
          "    on_changed (Callable[[bool], None]): Called with the new state when the toggle is changed.\n\n"
          "Returns:\n    int: The ID of the toggle.");
}

}  // namespace tarvensim_python::render_app

/*
 * Lets Python read and switch the options of a running app through a small handle that holds the
 * app object. The option members share one reader and one writer, told by a pointer to member
 * which field to use, while group visibility goes to the client directly. Each call looks the
 * record up again and borrows it exclusively, so a handle kept after the app closes still works:
 * reads give False and valid writes have no effect.
 */
#include "render_app/render_opt.hpp"

#include <limits>

#include <fmt/format.h>

#include "binding_kit/arguments.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "binding_kit/typed_argument.hpp"
#include "elements/element_support.hpp"
#include "render_app/render_app.hpp"
#include "tarven_render/command/tracked.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app {
namespace {

using TrackedOptions = tarven_render::command::Tracked<tarven_render::options::AppOptions>;

/// Geometry groups 0 to 7 exist.
constexpr std::uint32_t kGroupCount = 8;

// The reference points into the Python object that `opt.app` keeps alive, so it is valid as long
// as the handle is.
PyRenderApp& record_of(const RenderOpt& opt) { return opt.app.cast<PyRenderApp&>(); }

/// The option `field` of an open app; False once it is closed.
bool read_option(const RenderOpt& opt, bool tarven_render::options::AppOptions::*field) {
  PyRenderApp& app = record_of(opt);
  // Exclusive although it just reads, so the call raises RuntimeError while another member holds
  // the app, even a shared reader.
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  const auto* client = app.client_if_open();
  return client != nullptr && client->states().require<TrackedOptions>().value().*field;
}

/// Writes the option on an open app; the next sync carries the options.
void write_option(const RenderOpt& opt, bool tarven_render::options::AppOptions::*field, bool value) {
  PyRenderApp& app = record_of(opt);
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  // Goes through `modify()` without comparing first, so writing the value already set counts as a
  // change too.
  if (auto* client = app.client_if_open()) client->states().require_mut<TrackedOptions>().modify().*field = value;
}

/// An unsigned 32-bit integer: a negative or larger one raises OverflowError.
std::uint32_t group_of(py::handle value) {
  const std::size_t group = binding_kit::extract_usize(value, "group");
  // Checked before narrowing: 4294967296 would turn into 0, a valid group.
  if (group > std::numeric_limits<std::uint32_t>::max()) {
    PyErr_SetString(PyExc_OverflowError, "argument 'group': out of range integral type conversion attempted");
    throw py::error_already_set();
  }
  return static_cast<std::uint32_t>(group);
}

void set_group_vis(const RenderOpt& opt, py::handle group_value, py::handle visible) {
  const std::uint32_t group = group_of(group_value);
  const bool shown = binding_kit::extract_bool(visible, "visible");
  // Runs after both conversions and before the client lookup, so group 8 raises "must be in range
  // 0-7, got 8" even on a closed app, while a `visible` of the wrong type is reported first.
  if (group >= kGroupCount) {
    PyErr_SetString(PyExc_Exception,
                    fmt::format("Geometry group index must be in range 0-{}, got {}", kGroupCount - 1, group).c_str());
    throw py::error_already_set();
  }
  PyRenderApp& app = record_of(opt);
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  if (auto* client = app.client_if_open()) client->set_group_visibility(group, shown);
}

}  // namespace

void add_render_opt(py::module_& module) {
  using tarven_render::options::AppOptions;
  binding_kit::class_<RenderOpt> cls(module, "RenderOpt",
                                     "The RenderOpt object represents the options of the render app.",
                                     binding_kit::gc_members<&RenderOpt::app>());
  // Python code gets a handle from `RenderApp.opt`; one made directly would have no app behind it.
  elements::refuse_construction(cls, "RenderOpt");
  cls.def("set_group_vis", &set_group_vis, py::arg("group"), py::arg("visible"),
          "set_group_vis($self, group, visible)\nShow or hide a geometry group.\n\n"
          "Args:\n    group (int): The group index, 0-MAX_GROUP_SIZE-1.\n    visible (bool): Whether to show it.");
  cls.def(
      "is_left_panel_vis", [](const RenderOpt& opt) { return read_option(opt, &AppOptions::left_panel_vis); },
      "is_left_panel_vis($self)\nCheck whether the left panel (Scenes and Gizmos) is shown.");
  cls.def(
      "set_left_panel_vis",
      [](const RenderOpt& opt, binding_kit::BoolArg enabled) {
        // The flag is converted before `write_option` runs, so a bad argument raises without the
        // app being borrowed.
        write_option(opt, &AppOptions::left_panel_vis, binding_kit::extract_bool(enabled, "enabled"));
      },
      py::arg("enabled"), "set_left_panel_vis($self, enabled)\nShow or hide the left panel.");
  cls.def(
      "is_lidar_point_vis", [](const RenderOpt& opt) { return read_option(opt, &AppOptions::lidar_point_vis); },
      "is_lidar_point_vis($self)\nCheck whether lidar / raycast sensor point clouds are rendered.");
  cls.def(
      "set_lidar_point_vis",
      [](const RenderOpt& opt, binding_kit::BoolArg visible) {
        write_option(opt, &AppOptions::lidar_point_vis, binding_kit::extract_bool(visible, "visible"));
      },
      py::arg("visible"),
      "set_lidar_point_vis($self, visible)\nSwitch the streaming and drawing of lidar / raycast sensor point clouds.");
}

}  // namespace tarvensim_python::render_app

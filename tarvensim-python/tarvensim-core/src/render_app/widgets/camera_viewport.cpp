/*
 * Creates, changes and removes the widget that shows a camera's view in the render window. Each
 * call takes the app's exclusive borrow before it touches the client's widget table, and checks
 * argument types before that. The table holds plain indices and converted lengths, while the
 * Python object keeps the widget id to find its entry and the `Camera` object to hand back to the
 * caller.
 */
#include "render_app/widgets/camera_viewport.hpp"

#include <optional>

#include "binding_kit/arguments.hpp"
#include "binding_kit/borrow_flag.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/camera/camera.hpp"
#include "elements/element_support.hpp"
#include "render_app/widgets/layout.hpp"
#include "render_app/widgets/widgets_state.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app::widgets {

namespace {

using tarven_render::widget::camera_vp::CameraViewport;

std::size_t camera_index(py::handle camera) {
  return binding_kit::extract_instance<elements::camera::PyCamera>(camera, "camera").index;
}

void update_viewport(PyCameraViewport& widget, py::handle camera, py::handle layout, py::handle sim_world_index) {
  std::optional<std::size_t> new_camera;
  if (!camera.is_none()) new_camera = camera_index(camera);
  // Checks the type only; the lengths are converted further down, once the widget is found. A
  // `layout` of the wrong type therefore raises before anything changes, the shown camera
  // included.
  check_layout_argument(layout);
  const std::optional<std::size_t> world = binding_kit::extract_optional_usize(sim_world_index, "sim_world_index");
  // The object shows the new camera from here on, even should the update fail.
  if (new_camera) widget.camera = py::reinterpret_borrow<py::object>(camera);

  PyRenderApp& app = widget.app.cast<PyRenderApp&>();
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  tarven_render::widget::Widgets& widgets = widgets_of(app);
  const auto* current = widgets.get(widget.id);
  const auto* viewport = current ? std::get_if<CameraViewport>(current) : nullptr;
  // Reached when the id has no entry, as after `remove`, and also when the entry is another kind
  // of widget.
  if (viewport == nullptr) raise_destroyed();
  // The changes are made on a copy: if a length such as "abc" fails to convert below, the stored
  // widget keeps its old camera, world and layout.
  CameraViewport updated = *viewport;
  if (new_camera) updated.camera_index = *new_camera;
  if (world) updated.sim_world_index = *world;
  if (!layout.is_none()) updated.layout = convert_layout(layout.cast<const PyLayout&>());
  (void)widgets.update(widget.id, std::move(updated));
}

// Only the table entry goes. The Python object lives on with its id and camera, and a later
// `update` finds no entry and raises.
void remove_viewport(PyCameraViewport& widget) {
  PyRenderApp& app = widget.app.cast<PyRenderApp&>();
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  widgets_of(app).remove_widget(widget.id);
}

constexpr const char* kUpdateDoc =
    "update($self, camera=None, layout=None, sim_world_index=None)\n"
    "Update the camera viewport widget.\n\n"
    "An argument left out (or None) keeps its current value.\n\n"
    "Args:\n    camera (Optional[Camera]): The camera to display.\n"
    "    layout (Optional[Layout]): The new layout.\n"
    "    sim_world_index (Optional[int]): The index of the simulation world.\n\n"
    "Raises:\n    RuntimeError: If the widget is invalid.";

}  // namespace

PyCameraViewport create_camera_viewport(const py::object& app_object, py::handle camera, py::handle layout,
                                        py::handle sim_world_index) {
  const std::size_t camera_number = camera_index(camera);
  check_layout_argument(layout);
  const std::size_t world = binding_kit::extract_usize(sim_world_index, "sim_world_index");
  // Converted ahead of the borrow and the add, so an invalid length leaves the app without a
  // half-made widget.
  const tarven_render::widget::WidgetLayout lengths = convert_optional_layout(layout);
  PyRenderApp& app = app_object.cast<PyRenderApp&>();
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  // World and camera are both `std::size_t`, so swapping them here would still compile.
  const tarven_render::widget::WidgetId id = widgets_of(app).add(CameraViewport{lengths, world, camera_number});
  return PyCameraViewport{app_object, py::reinterpret_borrow<py::object>(camera), id};
}

void add_camera_viewport(py::module_& module) {
  binding_kit::class_<PyCameraViewport> cls(module, "CameraViewport", "A widget showing what one camera sees.",
                                            binding_kit::gc_support<PyCameraViewport>());
  elements::refuse_construction(cls, "CameraViewport");
  // Read-only, because a new camera must go through `update`, which changes the index in the
  // widget table along with this object.
  cls.def_property_readonly(
      "camera", [](const PyCameraViewport& widget) { return widget.camera; },
      "Camera: The camera displayed in this viewport.");
  cls.def("update", &update_viewport, py::arg("camera") = py::none(), py::arg("layout") = py::none(),
          py::arg("sim_world_index") = py::none(), kUpdateDoc);
  cls.def("remove", &remove_viewport,
          "remove($self)\nRemove the camera viewport widget from the render window.\n\n"
          "Further calls to `update()` fail.");
}

}  // namespace tarvensim_python::render_app::widgets

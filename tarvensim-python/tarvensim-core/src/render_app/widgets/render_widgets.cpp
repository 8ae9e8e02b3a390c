/*
 * Gives Python the widget calls of a render app. Creation requests pass the stored app object and
 * the unconverted arguments on to the image and viewport code, while clearing works directly on
 * the client's widget state. One registration function adds classes to the render module itself,
 * the other builds a submodule below it.
 */
#include "render_app/widgets/render_widgets.hpp"

#include "binding_kit/arguments.hpp"
#include "binding_kit/borrow_flag.hpp"
#include "binding_kit/fix_import.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/element_support.hpp"
#include "render_app/render_app.hpp"
#include "render_app/widgets/camera_viewport.hpp"
#include "render_app/widgets/image.hpp"
#include "render_app/widgets/layout.hpp"
#include "tarven_render/widget/widgets.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app::widgets {

namespace {

/// Removes every widget; a headless app has none, and nothing happens.
void clear(PyRenderWidgets& widgets) {
  // The cast gives a reference to the native app inside the Python object, so the borrow below
  // marks that app and not a copy.
  PyRenderApp& app = widgets.app.cast<PyRenderApp&>();
  // A named local keeps the borrow until the function returns, covering both the state lookup and
  // the clearing; an unnamed temporary would end at once.
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  // A null state is accepted here, whereas `widgets_of` raises RuntimeError for it.
  if (auto* state = app.client().states().state_mut<tarven_render::widget::Widgets>()) state->clear();
}

constexpr const char* kImageWidgetDoc =
    "create_image_widget($self, image, layout=None)\n"
    "Create an image widget in the render window.\n\n"
    "Args:\n    image (Image): The image to display.\n"
    "    layout (Optional[Layout]): Where the widget goes; all lengths automatic without.\n\n"
    "Returns:\n    ImageWidget: The new widget.";

constexpr const char* kCameraViewportDoc =
    "create_camera_viewport($self, camera, layout=None, sim_world_index=0)\n"
    "Create a camera viewport widget in the render window.\n\n"
    "Args:\n    camera (Camera): The camera of the scene model to display.\n"
    "    layout (Optional[Layout]): Where the widget goes; all lengths automatic without.\n"
    "    sim_world_index (int): The index of the simulation world. Default is 0.\n\n"
    "Returns:\n    CameraViewport: The new widget.";

constexpr const char* kClearDoc =
    "clear($self)\nRemove all widgets from the render window.\n\n"
    "Despawns every widget previously created on this render app (camera viewports, image widgets), which is "
    "useful when reusing one render app across scenes.";

}  // namespace

void add_render_widgets(py::module_& render) {
  // The wrapper owns a reference to its app, so `app` is declared to the garbage collector
  // support; reference counts alone could not free a cycle through the two.
  binding_kit::class_<PyRenderWidgets> cls(render, "RenderWidgets",
                                           "Widgets module for creating UI widgets in the render window.",
                                           binding_kit::gc_members<&PyRenderWidgets::app>());
  // An instance built from Python would have no app in it, and the methods below depend on one.
  elements::refuse_construction(cls, "RenderWidgets");
  cls.def(
      "create_image_widget",
      [](const PyRenderWidgets& widgets, py::handle image, py::handle layout) {
        // Plain handles accept any Python object, so checking `image` and `layout` is left to the
        // called function.
        return create_image_widget(widgets.app, image, layout);
      },
      py::arg("image"), py::arg("layout") = py::none(), kImageWidgetDoc);
  cls.def(
      "create_camera_viewport",
      [](const PyRenderWidgets& widgets, py::handle camera, py::handle layout, py::handle sim_world_index) {
        // The index also arrives as a handle, which leaves its conversion and range to the called
        // function instead of pybind11's overload matching.
        return create_camera_viewport(widgets.app, camera, layout, sim_world_index);
      },
      py::arg("camera"), py::arg("layout") = py::none(), py::arg("sim_world_index") = 0, kCameraViewportDoc);
  cls.def("clear", &clear, kClearDoc);
  add_layout(render);
}

void register_widgets_submodule(py::module_& render) {
  py::module_ widgets = render.def_submodule("widgets", "The widgets of the render window.");
  add_camera_viewport(widgets);
  add_image_widget(widgets);
  // The parent's name is read at run time, so the path is not spelled out a second time here.
  binding_kit::fix_import(widgets, py::cast<std::string>(render.attr("__name__")));
}

}  // namespace tarvensim_python::render_app::widgets

/*
 * Creates, changes and removes the widget that shows an `Image` in the render window. The widget
 * table stores an asset handle, not the Python object, so creation and a change of image both pass
 * the `Image` through `upload_if_not_with_assets` with the client's image set to get that handle.
 * `PyImageWidget` keeps the widget id and the `Image` itself, which the `image` property returns.
 */
#include "render_app/widgets/image.hpp"

#include <optional>

#include "binding_kit/arguments.hpp"
#include "binding_kit/borrow_flag.hpp"
#include "binding_kit/gc_support.hpp"
#include "binding_kit/recorded_class.hpp"
#include "elements/element_support.hpp"
#include "render_app/image.hpp"
#include "render_app/widgets/layout.hpp"
#include "render_app/widgets/widgets_state.hpp"
#include "tarven_render/asset/asset_set.hpp"

namespace py = pybind11;

namespace tarvensim_python::render_app::widgets {

namespace {

using tarven_render::asset::AssetSet;
using tarven_render::asset::image::Image;
using tarven_render::widget::image_widget::ImageWidget;

// The reference points into the Python object, so it is valid only while the caller's `image` is
// alive.
PyImage& image_argument(py::handle image) { return binding_kit::extract_instance<PyImage>(image, "image"); }

// Gives mutable access to the client's state; both callers hold the app's exclusive borrow at that
// point.
AssetSet<Image>& client_images(PyRenderApp& app) { return app.client().states().require_mut<AssetSet<Image>>(); }

void update_image(PyImageWidget& widget, py::handle image, py::handle layout) {
  // A null pointer stands for "keep the current image" through the rest of the call.
  PyImage* new_image = image.is_none() ? nullptr : &image_argument(image);
  check_layout_argument(layout);
  PyRenderApp& app = widget.app.cast<PyRenderApp&>();
  {
    const binding_kit::ExclusiveBorrow borrow(app.borrow);
    tarven_render::widget::Widgets& widgets = widgets_of(app);
    const auto* current = widgets.get(widget.id);
    const auto* shown = current ? std::get_if<ImageWidget>(current) : nullptr;
    // Tested before the upload, so updating a removed widget raises without touching the image
    // set.
    if (shown == nullptr) raise_destroyed();
    // Working on a copy means that a length that fails to convert leaves the stored widget with
    // its old image and layout.
    ImageWidget updated = *shown;
    if (new_image) updated.image = upload_if_not_with_assets(*new_image, widget.app, client_images(app));
    if (!layout.is_none()) updated.layout = convert_layout(layout.cast<const PyLayout&>());
    (void)widgets.update_image_widget(widget.id, std::move(updated));
  }
  // Set only after the widget has taken the new image, so a failed update leaves the property on
  // the old one. The borrow has ended by now: dropping the last reference to the old `Image` can
  // run Python code, which may use the app again.
  if (new_image) widget.image = py::reinterpret_borrow<py::object>(image);
}

void remove_image(PyImageWidget& widget) {
  PyRenderApp& app = widget.app.cast<PyRenderApp&>();
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  widgets_of(app).remove_widget(widget.id);
}

}  // namespace

PyImageWidget create_image_widget(const py::object& app_object, py::handle image, py::handle layout) {
  PyImage& shown = image_argument(image);
  check_layout_argument(layout);
  // An invalid length raises here, before the image is uploaded or a widget added.
  const tarven_render::widget::WidgetLayout lengths = convert_optional_layout(layout);
  PyRenderApp& app = app_object.cast<PyRenderApp&>();
  const binding_kit::ExclusiveBorrow borrow(app.borrow);
  tarven_render::widget::Widgets& widgets = widgets_of(app);
  // The handle must exist before the widget that refers to it can be added.
  auto handle = upload_if_not_with_assets(shown, app_object, client_images(app));
  const tarven_render::widget::WidgetId id = widgets.add(ImageWidget{lengths, std::move(handle)});
  return PyImageWidget{app_object, py::reinterpret_borrow<py::object>(image), id};
}

void add_image_widget(py::module_& module) {
  binding_kit::class_<PyImageWidget> cls(module, "ImageWidget", "A widget showing an image.",
                                         binding_kit::gc_support<PyImageWidget>());
  elements::refuse_construction(cls, "ImageWidget");
  cls.def_property_readonly(
      "image", [](const PyImageWidget& widget) { return widget.image; }, "Image: The image displayed in this widget.");
  cls.def("update", &update_image, py::arg("image") = py::none(), py::arg("layout") = py::none(),
          "update($self, image=None, layout=None)\nUpdate the image widget.\n\n"
          "An argument left out (or None) keeps its current value.\n\n"
          "Args:\n    image (Optional[Image]): The image to display.\n"
          "    layout (Optional[Layout]): The new layout.\n\n"
          "Raises:\n    RuntimeError: If the widget is invalid.");
  cls.def("remove", &remove_image,
          "remove($self)\nRemove the image widget from the render window.\n\n"
          "Further calls to `update()` fail.");
}

}  // namespace tarvensim_python::render_app::widgets

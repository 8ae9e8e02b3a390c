#pragma once

// The Python class `ImageWidget` of `tarvensim.render.widgets`: a widget showing an
// `Image`.

#include <pybind11/pybind11.h>

#include "tarven_render/widget/widget_id.hpp"

namespace tarvensim_python::render_app::widgets {

struct PyImageWidget {
  /// The `RenderApp` object.
  pybind11::object app;
  /// The `Image` object shown.
  pybind11::object image;
  tarven_render::widget::WidgetId id;

  template <class F>
  void for_each_object(F&& f) {
    f(app);
    f(image);
  }
};

/// `create_image_widget` of `RenderWidgets`.
PyImageWidget create_image_widget(const pybind11::object& app, pybind11::handle image, pybind11::handle layout);

/// Adds `ImageWidget`.
void add_image_widget(pybind11::module_& module);

}  // namespace tarvensim_python::render_app::widgets

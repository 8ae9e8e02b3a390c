#pragma once

// The Python class `CameraViewport` of `tarvensim.render.widgets`: a widget showing what
// one model camera of one simulation world sees.

#include <pybind11/pybind11.h>

#include "tarven_render/widget/widget_id.hpp"

namespace tarvensim_python::render_app::widgets {

struct PyCameraViewport {
  /// The `RenderApp` object.
  pybind11::object app;
  /// The `Camera` object shown.
  pybind11::object camera;
  tarven_render::widget::WidgetId id;

  template <class F>
  void for_each_object(F&& f) {
    f(app);
    f(camera);
  }
};

/// `create_camera_viewport` of `RenderWidgets`. The camera and world indices are the
/// service's to resolve.
PyCameraViewport create_camera_viewport(const pybind11::object& app, pybind11::handle camera,
                                        pybind11::handle layout, pybind11::handle sim_world_index);

/// Adds `CameraViewport`.
void add_camera_viewport(pybind11::module_& module);

}  // namespace tarvensim_python::render_app::widgets

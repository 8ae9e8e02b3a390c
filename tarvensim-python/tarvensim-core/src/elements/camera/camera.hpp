#pragma once

// The Python class `Camera`: one camera of a compiled model, its settings (kept in
// the model's camera module, so every world sees a change) and its world pose in
// each world.

#include <cstddef>

#include <pybind11/pybind11.h>

#include "tarvensim/plugins/camera/camera_model.hpp"

namespace tarvensim_python::elements::camera {

/// The handle of one camera: its SceneModel and its index, no world state.
struct PyCamera {
  pybind11::object model;
  std::size_t index = 0;
};

/// The camera module of a SceneModel object; fault "No cameras model in the world"
/// for a model compiled without one.
tarvensim::plugins::camera::CameraModel& camera_module(const pybind11::object& scene_model);

/// Adds `Camera`.
void add_camera(pybind11::module_& module);

}  // namespace tarvensim_python::elements::camera

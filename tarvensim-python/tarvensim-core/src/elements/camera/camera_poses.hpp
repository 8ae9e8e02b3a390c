#pragma once

// `SceneModel.get_camera_poses`: every camera's world pose in each world at once.

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements::camera {

/// Adds `SceneModel.get_camera_poses`.
void add_camera_poses(pybind11::module_& module);

}  // namespace tarvensim_python::elements::camera

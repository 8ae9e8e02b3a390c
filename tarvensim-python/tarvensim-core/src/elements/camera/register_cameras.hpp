#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements::camera {

/// Adds `Camera`, `CameraMgr`, `SceneModel.cameras` and `SceneModel.get_camera_poses`.
void register_cameras(pybind11::module_& module);

}  // namespace tarvensim_python::elements::camera

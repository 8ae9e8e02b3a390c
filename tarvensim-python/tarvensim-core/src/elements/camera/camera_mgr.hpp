#pragma once

// The Python class `CameraMgr` and `SceneModel.cameras`: the model's cameras by
// index, by name or by slice, and the render target of the system camera.

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements::camera {

/// The manager of one SceneModel; while a Camera object lives, every lookup hands
/// out that same one.
struct PyCameraMgr {
  pybind11::object model;
};

/// Adds `CameraMgr` and `SceneModel.cameras` (needs `Camera` added first).
void add_camera_mgr(pybind11::module_& module);

}  // namespace tarvensim_python::elements::camera

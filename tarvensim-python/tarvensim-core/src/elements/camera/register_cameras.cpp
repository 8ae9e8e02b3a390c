/*
 * Adds all camera bindings to the Python module, with Camera before the manager that hands out
 * Camera objects.
 */
#include "elements/camera/register_cameras.hpp"

#include "elements/camera/camera.hpp"
#include "elements/camera/camera_mgr.hpp"
#include "elements/camera/camera_poses.hpp"

namespace tarvensim_python::elements::camera {

void register_cameras(pybind11::module_& module) {
  add_camera(module);
  add_camera_mgr(module);
  add_camera_poses(module);
}

}  // namespace tarvensim_python::elements::camera

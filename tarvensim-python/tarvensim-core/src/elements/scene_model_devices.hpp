#pragma once

// SceneModel members that hand out actuators and other device handles.

#include <vector>

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// The `Actuator` objects of the `SceneModel` object `scene_model`, entry i for
/// actuator i (made on the first call; kept by the model).
const std::vector<pybind11::object>& actuator_objects(const pybind11::object& scene_model);

/// Adds to `SceneModel` (already in `module`): `actuators`, `get_actuator`, `sites`,
/// `get_site` (the model's cached handles).
void add_scene_model_devices(pybind11::module_& module);

}  // namespace tarvensim_python::elements

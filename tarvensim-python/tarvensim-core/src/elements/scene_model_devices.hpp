#pragma once

// SceneModel members that hand out actuators and other device handles.

#include <pybind11/pybind11.h>

#include "model/kind_handles.hpp"

namespace tarvensim_python::elements {

/// The `Actuator` objects of the `SceneModel` object `scene_model`, entry i for
/// actuator i.
model::KindHandles actuator_handles(const pybind11::object& scene_model);

/// Adds to `SceneModel` (already in `module`): `actuators`, `get_actuator`, `sites`,
/// `get_site`.
void add_scene_model_devices(pybind11::module_& module);

}  // namespace tarvensim_python::elements

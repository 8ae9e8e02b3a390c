#pragma once

// SceneModel members that hand out actuators and other device handles.

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// Adds to `SceneModel` (already in `module`): `actuators`, `get_actuator`, `sites`,
/// `get_site` (new handles on every call).
void add_scene_model_devices(pybind11::module_& module);

}  // namespace tarvensim_python::elements

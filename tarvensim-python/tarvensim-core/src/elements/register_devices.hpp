#pragma once

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// Adds the actuator, site, camera, contact, options and report-flag classes and
/// their SceneModel members; module start-up calls it after `SceneModel` exists.
void register_devices(pybind11::module_& module);

}  // namespace tarvensim_python::elements

#pragma once

// SceneModel members that copy sensor values out of the worlds.

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// Adds `get_sensor_value` and `get_sensor_values` to `SceneModel`.
void add_sensor_readout(pybind11::module_& module);

}  // namespace tarvensim_python::elements

#pragma once

// Per-world overrides of actuator force parameters (GeneralActuator,
// PositionActuator, VelocityActuator) and the override error classes.

#include <pybind11/pybind11.h>

namespace tarvensim_python::elements {

/// Adds the override members to the three actuator subclasses (already added to
/// `module`), the `kp` and `kd` properties of PositionActuator, and the four
/// override error classes.
void add_actuator_overrides(pybind11::module_& module);

}  // namespace tarvensim_python::elements

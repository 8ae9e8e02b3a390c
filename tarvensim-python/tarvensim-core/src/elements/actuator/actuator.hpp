#pragma once

// The Python class `Actuator` and its five subclasses, one per actuator type: the
// actuator's description from the compiled model and its control in each world.

#include <cstddef>

#include <pybind11/pybind11.h>

#include "tarvensim_actuator/apparent/apparent_actuator_set.hpp"

namespace tarvensim_python::elements {

/// The handle of one actuator: its SceneModel and its index, no world state.
struct PyActuator {
  pybind11::object model;
  std::size_t index = 0;
};
struct PyGeneralActuator : PyActuator {};
struct PyMotorActuator : PyActuator {};
struct PyPositionActuator : PyActuator {};
struct PyVelocityActuator : PyActuator {};
struct PyAdhesionActuator : PyActuator {};

/// The model's description of the actuator (faults when the model has no actuator
/// set or the index is past it).
const tarvensim_actuator::apparent::ApparentActuator& apparent_actuator(const PyActuator& actuator);

/// A new object of the subclass that matches the type of actuator `index`.
pybind11::object new_actuator(const pybind11::object& scene_model, std::size_t index);

/// Adds `Actuator` and its subclasses, then the override error classes.
void add_actuators(pybind11::module_& module);

}  // namespace tarvensim_python::elements

#pragma once

// The enumeration class `tarvensim.vsd.DampingType`: how a position actuator's
// damping value is read, as an absolute coefficient (Kv = 0) or as a ratio to
// critical damping (Dampratio = 1).

#include <pybind11/pybind11.h>

#include "velkora_scene_descriptor/actuator/actuator_type.hpp"

namespace tarvensim_python::vsd {

/// Adds `DampingType` to the submodule `vsd`.
void add_damping_type(pybind11::module_& vsd);

/// A new `DampingType` object holding `value` (the class must have been added).
pybind11::object damping_type_object(velkora_scene_descriptor::actuator::DampingType value);

}  // namespace tarvensim_python::vsd

#pragma once

// The enumeration class `tarvensim.vsd.DampingType` as the scene-model API returns
// it: how a position actuator's damping value is read, as an absolute coefficient
// (Kv = 0) or as a ratio to critical damping (Dampratio = 1).

#include <pybind11/pybind11.h>

#include "velkora_scene_descriptor/actuator/actuator_type.hpp"

namespace tarvensim_python::vsd {

/// A new `DampingType` object holding `value`.
pybind11::object damping_type_object(velkora_scene_descriptor::actuator::DampingType value);

}  // namespace tarvensim_python::vsd

#pragma once

// The parameter record of every actuator type that drives a joint or a tendon.

#include <cstdint>
#include <expected>
#include <string>

#include "tarvensim_actuator/low/model/low_actuator.hpp"
#include "velkora_scene_descriptor/actuator.hpp"

namespace tarvensim_actuator::builtin::targets::joint {

struct LowActuatorParamsBuild {
  low::model::LowActuatorParams params;
  /// The record's damping is a damping ratio.
  bool dampratio = false;
};

/// By type, on top of the actuator's ranges and gear components gear_offset … +2:
///   General   the general conversion
///   Motor     gain 1
///   Position  gain = stiffness = kp, damping = damping_value, FilterExact with the
///             time constant when it is positive; a ratio when damping_type is Dampratio
///   Velocity  gain = damping = kv; "velocity actuator damping must be non-negative
///             and finite" for a negative, infinite or NaN kv
/// Adhesion actuators have no such record ("adhesion actuator has no joint or tendon
/// parameters").
std::expected<LowActuatorParamsBuild, std::string> get_low_actuator_params(
    const velkora_scene_descriptor::actuator::Actuator& actuator, std::uint64_t gear_offset);

}  // namespace tarvensim_actuator::builtin::targets::joint

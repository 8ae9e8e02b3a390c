#pragma once

// The parameter record of a general actuator (gain, bias and activation dynamics
// given as parameter lists).

#include <cstdint>
#include <expected>
#include <string>

#include "tarvensim_actuator/low/model/low_actuator.hpp"
#include "velkora_scene_descriptor/actuator.hpp"

namespace tarvensim_actuator::low::model {

/// gain = gainprm[0]; with an `Affine` bias: bias = biasprm[0], stiffness = −biasprm[1],
/// damping = −biasprm[2] (all 0 without bias); dynprm padded or cut to ten values;
/// gear = the actuator's components gear_offset … gear_offset + 2. Fails with
/// "general actuator damping must be non-negative and finite" for a damping that is
/// negative, infinite or NaN, and with its own text for parameter lists too short
/// for their gain or bias type or a gear offset above 3.
std::expected<LowActuatorParams, std::string> get_low_general_params(
    const velkora_scene_descriptor::actuator::Actuator& actuator,
    const velkora_scene_descriptor::actuator::GeneralParam& general, std::uint64_t gear_offset);

}  // namespace tarvensim_actuator::low::model

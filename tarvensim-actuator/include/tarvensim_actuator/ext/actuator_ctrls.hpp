#pragma once

// Writing controls into a world.

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_actuator::ext {

/// Writes `ctrls` into the world's controls from `offset` on. Refused, with nothing
/// written, when offset + count exceeds the number of controls. A world without
/// `ActuatorData` faults ("Type not found: ...").
std::expected<void, std::string> set_actuator_ctrls(tarvensim_core::data::InstanceState& world,
                                                    std::span<const float> ctrls, std::uint64_t offset);

/// Writes a keyframe's controls, given in descriptor actuator order: value i goes to
/// the kept actuator of descriptor actuator i; values of dropped actuators and
/// values past the descriptor's actuator list are skipped.
void apply_keyframe_ctrls(const tarvensim_core::model::Model& model, tarvensim_core::data::InstanceState& world,
                          std::span<const float> ctrl);

}  // namespace tarvensim_actuator::ext

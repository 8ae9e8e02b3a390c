#pragma once

// Writing a stored keyframe into one simulated world.

#include <expected>
#include <string>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "velkora_scene_descriptor/keyframe.hpp"

namespace tarvensim {

/// The simulator front's operations on a compiled model.
struct SimApi {
  /// Writes `keyframe` into `state`: the leading joint positions, the leading joint
  /// velocities, the controls (in scene actuator order, through the map of kept
  /// actuators) and, for a keyframe with a time, the frame counter
  /// (time / timestep in 32-bit floats, saturated to 0 … 2^32 − 1; NaN gives 0).
  /// A list longer than the world's vector is refused before anything is written,
  /// with a message naming the keyframe. Neither forward kinematics nor the
  /// simulated-time clock are updated.
  static std::expected<void, std::string> set_keyframe(const tarvensim_core::model::Model& model,
                                                       tarvensim_core::data::InstanceState& state,
                                                       const velkora_scene_descriptor::keyframe::Keyframe& keyframe);
};

/// "'<name>'" or "<unnamed>", as keyframes are named in messages.
std::string keyframe_label(const velkora_scene_descriptor::keyframe::Keyframe& keyframe);

}  // namespace tarvensim

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velkora_scene_descriptor/serde/declare.hpp"

namespace velkora_scene_descriptor::keyframe {

/// A saved state of the scene. The lists are stored as given; their lengths are checked
/// against the scene only when it is compiled.
struct Keyframe {
  std::optional<std::string> name;
  std::optional<float> time;
  /// One value per position coordinate of the scene.
  std::vector<float> dof_pos;
  /// One value per velocity coordinate.
  std::vector<float> dof_vel;
  /// One value per actuator.
  std::vector<float> ctrl;
};

constexpr auto serde_declaration(std::type_identity<Keyframe>) {
  using namespace serde;
  return record<Keyframe>("Keyframe", field("name", &Keyframe::name), field("time", &Keyframe::time),
                          defaulted("dof_pos", &Keyframe::dof_pos), defaulted("dof_vel", &Keyframe::dof_vel),
                          defaulted("ctrl", &Keyframe::ctrl));
}

}  // namespace velkora_scene_descriptor::keyframe

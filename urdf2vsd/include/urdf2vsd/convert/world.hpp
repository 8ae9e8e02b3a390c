#pragma once

// A URDF robot to a scene-descriptor World: the checks of the link tree (every joint
// joins two links of the robot, no link has two parents, no joints form a cycle),
// render materials, link trees by their joints, one multibody body per tree root (the root named "world" fixed to the
// ground, every other root free, and so is a link that a `floating` joint hangs from
// "world": that joint is its free joint), geometry names made unique per world
// ("{link}/{name}" for a name several geometries bear), actuators from the
// transmissions, and the world's validation.

#include <expected>
#include <string>
#include <vector>

#include <common_compiler/error.hpp>
#include <velkora_scene_descriptor/world.hpp>

#include "urdf2vsd/robot.hpp"

namespace urdf2vsd::convert::world {

struct CompiledWorld {
  velkora_scene_descriptor::World world;
  /// Texts for the log: what the transmissions could not turn into actuators.
  std::vector<std::string> warnings;
};

std::expected<CompiledWorld, common_compiler::error::LoadError> compile_world(const urdf::Robot& robot);

}  // namespace urdf2vsd::convert::world

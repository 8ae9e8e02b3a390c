#pragma once

// Where each joint's coordinates lie in a world's position vector, with the joint's
// name as messages give it: what a SceneData keeps of its model's joints, so that
// calls without a model argument can still check positions and name the joint.

#include <cstdint>
#include <string>
#include <vector>

#include "tarvensim_core/model/model.hpp"

namespace tarvensim_python::data {

struct JointBlock {
  /// The first of the joint's position coordinates.
  std::uint64_t start = 0;
  std::uint64_t count = 0;
  /// The four coordinates are a quaternion (x, y, z, w).
  bool quaternion = false;
  /// "joint 'knee'", "unnamed joint of body 'arm'".
  std::string label;
};

/// The blocks of the low-level joints of `model`, in position order.
std::vector<JointBlock> joint_blocks(const tarvensim_core::model::Model& model);

}  // namespace tarvensim_python::data

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/interface/world_pose.hpp"

namespace tarvensim_broadphase::interface {

Pose GlobalTransformPoses::get_world_pose(std::uint64_t node) const {
  if (node >= transforms.size()) {
    tarven_utils::fault(
        fmt::format("index out of bounds: the len is {} but the index is {}", transforms.size(), node));
  }
  const auto& transform = transforms[node];
  return Pose{rotation_to_quaternion(transform.rotation.transpose()), transform.translation};
}

}  // namespace tarvensim_broadphase::interface

/*
 * Forms a node's world pose from its index-checked transform: the rotation is transposed before
 * its conversion to a quaternion, the translation is used unchanged.
 */
#include "tarven_utils/index_check.hpp"
#include "tarvensim_broadphase/interface/world_pose.hpp"

namespace tarvensim_broadphase::interface {

Pose GlobalTransformPoses::get_world_pose(std::uint64_t node) const {
  const auto& transform = tarven_utils::at_checked(transforms, node);
  return Pose{rotation_to_quaternion(transform.rotation.transpose()), transform.translation};
}

}  // namespace tarvensim_broadphase::interface

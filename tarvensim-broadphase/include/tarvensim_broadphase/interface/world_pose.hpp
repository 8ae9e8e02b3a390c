#pragma once

// Node world poses: from a world's global transforms, or the identity.

#include <cstdint>
#include <span>

#include "tarven_utils/index_check.hpp"
#include "tarvensim_broadphase/interface/pose.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_broadphase::interface {

/// Node poses read from the global transforms (links, then mocap bodies). A
/// transform stores E = Rᵀ and the origin r, so the pose is (quaternion of Eᵀ, r).
/// A node beyond the transforms faults.
struct GlobalTransformPoses {
  std::span<const velkora_math::spatial::transform::PluckerTransform> transforms;

  /// Always inline: a pose returned through memory is stored in pieces and read back
  /// whole (a stalled load for every moving node of every step).
  [[gnu::always_inline]] Pose get_world_pose(std::uint64_t node) const {
    const auto& transform = tarven_utils::at_checked(transforms, node);
    return Pose{transposed_rotation_to_quaternion(transform.rotation), transform.translation};
  }
};

/// Every node at the origin, unrotated: colliders of the world link are placed by
/// their local poses alone when the model is built.
struct IdentityWorldPose {
  Pose get_world_pose(std::uint64_t) const { return Pose{}; }
};

}  // namespace tarvensim_broadphase::interface

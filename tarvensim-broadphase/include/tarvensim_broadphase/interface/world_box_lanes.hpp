#pragma once

// Finite colliders' world boxes formed four at a time, one collider per packet lane.

#include <array>
#include <cstdint>

#include "tarvensim_broadphase/interface/collider_bound.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_broadphase::interface {

/// Collects finite colliders and writes their world bounds,
/// `ColliderWorldBound::finite(place_box(owner ∘ local pose, local box))`, four in one
/// pass of packet arithmetic. Each lane does the scalar form's operations in its order
/// (Eigen's quaternion product, `rotate`, Eigen's rotation matrix and its
/// matrix–vector sums), so every bound has the bits one scalar call gives. One
/// collider's placement is some 150 scalar operations (pose composition, two rotations,
/// the rotation matrix, the reach); here each packet operation serves four colliders.
class WorldBoxLanes {
public:
  /// Queues `collider` (local pose and box) posed by its owner, the pose
  /// (`owner_rotation`, `owner_transform.translation`); the bound is written to `out` by
  /// the time `flush` returns, at the latest. The lane keeps the addresses: they hold
  /// until then. By address, not a copied pose: the owners' poses are already in
  /// memory, and a copy would be made again for every collider.
  void push(const Eigen::Quaternionf& owner_rotation,
            const velkora_math::spatial::transform::PluckerTransform& owner_transform,
            const tarvensim_core::model::collider::Collider& collider, const Aabb3& local_box,
            ColliderWorldBound& out) {
    lanes_[count_] = Lane{&owner_rotation, &owner_transform, &collider, &local_box, &out};
    if (++count_ == lanes_.size()) place_in_packets();
  }

  /// Writes the bounds of every queued collider. A packet pass costs about what two
  /// scalar placements cost: one or two colliders (a free body, the last of a scene's
  /// colliders) take the scalar form, here, inline.
  void flush() {
    if (count_ > 2) {
      place_in_packets();
      return;
    }
    for (std::size_t k = 0; k < count_; ++k) {
      const Lane& lane = lanes_[k];
      const Pose owner{*lane.owner_rotation, lane.owner_transform->translation};
      *lane.out = ColliderWorldBound::finite(place_box(owner * local_pose(*lane.collider), *lane.box));
    }
    count_ = 0;
  }

private:
  /// `flush` for three or four queued colliders.
  void place_in_packets();

  struct Lane {
    const Eigen::Quaternionf* owner_rotation;
    const velkora_math::spatial::transform::PluckerTransform* owner_transform;
    const tarvensim_core::model::collider::Collider* collider;
    const Aabb3* box;
    ColliderWorldBound* out;
  };
  std::array<Lane, 4> lanes_;
  std::size_t count_ = 0;
};

}  // namespace tarvensim_broadphase::interface

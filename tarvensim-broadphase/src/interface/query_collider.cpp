#include "tarvensim_broadphase/interface/query_collider.hpp"

#include <cstring>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/interface/world_box_lanes.hpp"

namespace tarvensim_broadphase::interface {

void ColliderWorldBoundCache::out_of_bounds(std::uint64_t collider) const {
  tarven_utils::fault(
      fmt::format("Collider index {} out of bounds for collider_world_aabbs with length {}", collider, bounds.size()));
}

void ColliderWorldBoundCache::update(const QueryCollider& colliders, const GlobalTransformPoses& poses) {
  ++updates_;
  if (bounds.size() != colliders.len()) {
    // No node entry describes the bounds made here: the next update poses every node.
    clear();
    for (std::uint64_t c = 0; c < colliders.len(); ++c) bounds.push_back(colliders.calc_world_aabb(c, poses));
    return;
  }
  try {
    step_bounds(colliders, poses);
  } catch (...) {
    // A fault may leave an entry formed for bounds not yet written: the next update
    // rebuilds them all.
    clear();
    throw;
  }
}

void ColliderWorldBoundCache::step_bounds(const QueryCollider& colliders, const GlobalTransformPoses& poses) {
  // A node's colliders usually come in a run: its pose is converted once per run, the
  // quaternion kept in the node's entry and the translation read from its transform.
  std::uint64_t posed = 0;
  const Eigen::Quaternionf* owner_rotation = nullptr;
  const velkora_math::spatial::transform::PluckerTransform* owner_transform = nullptr;
  if (node_rotations.size() < poses.transforms.size()) node_rotations.resize(poses.transforms.size());
  // Spans and storage held in locals: the bounds written through memory would
  // otherwise make every span's pointer and length be read again for each collider.
  const std::span<const tarvensim_core::model::collider::Collider> all = colliders.colliders;
  const std::span<const ColliderLocalBound> local_bounds = colliders.local_bounds;
  const std::span<const velkora_math::spatial::transform::PluckerTransform> transforms = poses.transforms;
  const std::uint64_t link_count = colliders.link_count;
  ColliderWorldBound* const out = bounds.data();
  std::optional<NodeRotation>* const rotations = node_rotations.data();
  // Finite boxes four at a time; a plane's bound is its pose. A scene of fewer than four
  // colliders has no packet to fill.
  const bool in_packets = all.size() >= 4;
  // In a register: the bounds written through memory would make it be read again.
  const std::uint64_t pass = updates_;
  WorldBoxLanes lanes;
  bool root_colliders = false;
  // Whether the current run's node kept the transform of the update that last posed it:
  // its colliders keep their bounds (a resting body's every step).
  bool unchanged = false;
  bool moved = false;
  for (std::uint64_t c = 0; c < all.size(); ++c) {
    const tarvensim_core::model::collider::Collider& collider = all[c];
    const std::uint64_t owner = QueryCollider::owner_node_of(collider, link_count);
    if (owner == 0) {
      root_colliders = true;
      continue;
    }
    if (owner != posed) {
      const auto& transform = tarven_utils::at_checked(transforms, owner);
      owner_transform = &transform;
      posed = owner;
      // The node was checked against the transforms above. Assigned field by field:
      // a whole NodeRotation would be built on the stack and copied on.
      std::optional<NodeRotation>& formed = rotations[owner];
      unchanged = formed && formed->formed_from(transform) && formed->formed_in != pass;
      if (!unchanged) {
        moved = true;
        if (!formed) formed.emplace();
        // Three 16-byte moves; the member-wise copy moved the last 16 bytes a float at a time.
        std::memcpy(static_cast<void*>(&formed->transform), &transform, sizeof transform);
        formed->rotation = transposed_rotation_to_quaternion(transform.rotation);
        formed->formed_in = pass;
      }
      owner_rotation = &formed->rotation;
    }
    if (unchanged) continue;
    const ColliderLocalBound& local = local_bounds[tarven_utils::checked_index(c, local_bounds.size())];
    if (in_packets && !local.is_infinite()) {
      lanes.push(*owner_rotation, *owner_transform, collider, local.box, out[c]);
    } else {
      out[c] = QueryCollider::world_bound_of(collider, local, Pose{*owner_rotation, owner_transform->translation});
    }
  }
  lanes.flush();
  if (moved) ++revision_;
  // Root colliders are not posed here, but the collision stage poses them every step:
  // node 0's rotation is converted again only when its transform's bits change.
  if (root_colliders && !transforms.empty() && node_rotation(0, transforms[0].rotation) == nullptr) {
    std::optional<NodeRotation>& formed = rotations[0];
    if (!formed) formed.emplace();
    formed->transform = transforms[0];
    formed->formed_in = pass;
    formed->rotation = transposed_rotation_to_quaternion(transforms[0].rotation);
  }
}

}  // namespace tarvensim_broadphase::interface

#include "tarvensim_broadphase/interface/query_collider.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/interface/world_box_lanes.hpp"

namespace tarvensim_broadphase::interface {

void ColliderWorldBoundCache::out_of_bounds(std::uint64_t collider) const {
  tarven_utils::fault(
      fmt::format("Collider index {} out of bounds for collider_world_aabbs with length {}", collider, bounds.size()));
}

void ColliderWorldBoundCache::update(const QueryCollider& colliders, const GlobalTransformPoses& poses) {
  if (bounds.size() != colliders.len()) {
    bounds.clear();
    for (std::uint64_t c = 0; c < colliders.len(); ++c) bounds.push_back(colliders.calc_world_aabb(c, poses));
    return;
  }
  // A node's colliders usually come in a run: its pose is converted once per run.
  std::uint64_t posed = 0;
  Pose owner_pose;
  if (node_rotations.size() < poses.transforms.size()) node_rotations.resize(poses.transforms.size());
  // Finite boxes four at a time; a plane's bound is its pose. A scene of fewer than four
  // colliders has no packet to fill.
  const bool in_packets = colliders.len() >= 4;
  WorldBoxLanes lanes;
  for (std::uint64_t c = 0; c < colliders.len(); ++c) {
    const std::uint64_t owner = colliders.owner_node(c);
    if (owner == 0) continue;
    if (owner != posed) {
      owner_pose = poses.get_world_pose(owner);
      posed = owner;
      // get_world_pose checked the node against the transforms. Assigned field by field:
      // a whole NodeRotation would be built on the stack and copied on.
      std::optional<NodeRotation>& formed = node_rotations[owner];
      if (!formed) formed.emplace();
      formed->transform_rotation = poses.transforms[owner].rotation;
      formed->rotation = owner_pose.rotation;
    }
    const ColliderLocalBound* local = in_packets ? &colliders.local_bound(c) : nullptr;
    if (local == nullptr || local->is_infinite()) {
      bounds[c] = colliders.world_bound(c, owner_pose);
    } else {
      lanes.push(owner_pose, colliders.collider(c), local->box, bounds[c]);
    }
  }
  lanes.flush();
}

}  // namespace tarvensim_broadphase::interface

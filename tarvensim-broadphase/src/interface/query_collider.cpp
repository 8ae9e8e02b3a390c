#include "tarvensim_broadphase/interface/query_collider.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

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
  for (std::uint64_t c = 0; c < colliders.len(); ++c) {
    if (colliders.owner_node(c) != 0) bounds[c] = colliders.calc_world_aabb(c, poses);
  }
}

}  // namespace tarvensim_broadphase::interface

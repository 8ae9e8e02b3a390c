#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"

namespace tarvensim_broadphase::interface {

using tarvensim_core::model::collider::BodyKind;
using tarvensim_core::model::collider::Collider;

using tarven_utils::checked_index;

std::uint64_t QueryCollider::owner_node(std::uint64_t index) const {
  const Collider& c = collider(index);
  return c.parent.kind == BodyKind::Link ? c.parent.index : link_count + c.parent.index;
}

const Collider& QueryCollider::collider(std::uint64_t index) const {
  (void)checked_index(index, colliders.size());
  return colliders[index];
}

const ColliderLocalBound& QueryCollider::local_bound(std::uint64_t index) const {
  (void)checked_index(index, local_bounds.size());
  return local_bounds[index];
}

const ColliderWorldBound& ColliderWorldBoundCache::get(std::uint64_t collider) const {
  if (collider >= bounds.size()) {
    tarven_utils::fault(fmt::format("Collider index {} out of bounds for collider_world_aabbs with length {}",
                                    collider, bounds.size()));
  }
  return bounds[collider];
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

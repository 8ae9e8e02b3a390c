#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/broad_phase/plane_reach.hpp"

namespace tarvensim_broadphase::broad_phase {

PlaneReach PlaneReach::of(std::uint64_t plane, const interface::QueryCollider& colliders,
                          const interface::ColliderWorldBoundCache& world_bounds, std::uint64_t plane_axis) {
  const interface::ColliderWorldBound& world = world_bounds.get(plane);
  const interface::ColliderLocalBound& local = colliders.local_bound(plane);
  if (!world.is_infinite() || !local.is_infinite()) {
    tarven_utils::fault("internal error: entered unreachable code: an infinite collider with a finite bound");
  }
  const Eigen::Vector3f normal = world.pose.rotation.toRotationMatrix().col(static_cast<Eigen::Index>(plane_axis));
  return PlaneReach{normal, normal.dot(world.pose.translation), local.margin};
}

}  // namespace tarvensim_broadphase::broad_phase

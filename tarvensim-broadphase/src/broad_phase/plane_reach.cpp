#include "tarven_utils/fault.hpp"
#include "tarvensim_broadphase/broad_phase/plane_reach.hpp"

namespace tarvensim_broadphase::broad_phase {

namespace {

/// Column `axis` of the rotation matrix of q, with the products and sums Eigen's
/// `toRotationMatrix` forms for it (t = 2q): X = (1 − (t_y y + t_z z), t_y x + t_z w,
/// t_z x − t_y w), Y = (t_y x − t_z w, 1 − (t_x x + t_z z), t_z y + t_x w),
/// Z = (t_z x + t_y w, t_z y − t_x w, 1 − (t_x x + t_y y)); the other six entries are
/// not formed.
Eigen::Vector3f rotation_column(const Eigen::Quaternionf& q, std::uint64_t axis) {
  const float tx = 2.0f * q.x(), ty = 2.0f * q.y(), tz = 2.0f * q.z();
  switch (axis) {
    case 0: return {1.0f - (ty * q.y() + tz * q.z()), ty * q.x() + tz * q.w(), tz * q.x() - ty * q.w()};
    case 1: return {ty * q.x() - tz * q.w(), 1.0f - (tx * q.x() + tz * q.z()), tz * q.y() + tx * q.w()};
    case 2: return {tz * q.x() + ty * q.w(), tz * q.y() - tx * q.w(), 1.0f - (tx * q.x() + ty * q.y())};
    default: return q.toRotationMatrix().col(static_cast<Eigen::Index>(axis));
  }
}

}  // namespace

PlaneReach PlaneReach::of(std::uint64_t plane, const interface::QueryCollider& colliders,
                          const interface::ColliderWorldBoundCache& world_bounds, std::uint64_t plane_axis) {
  const interface::ColliderWorldBound& world = world_bounds.get(plane);
  const interface::ColliderLocalBound& local = colliders.local_bound(plane);
  if (!world.is_infinite() || !local.is_infinite()) {
    tarven_utils::fault("internal error: entered unreachable code: an infinite collider with a finite bound");
  }
  const Eigen::Vector3f normal = rotation_column(world.pose.rotation, plane_axis);
  return PlaneReach{normal, normal.dot(world.pose.translation), local.margin};
}

}  // namespace tarvensim_broadphase::broad_phase

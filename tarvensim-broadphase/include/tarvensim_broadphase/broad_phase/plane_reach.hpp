#pragma once

// Whether a box reaches an infinite plane.

#include <cstdint>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarvensim_broadphase/interface/aabb.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"

namespace tarvensim_broadphase::broad_phase {

/// An infinite plane collider as the searches test it: normal N (the shape-axis
/// column of its world rotation), offset d = N·t and margin m.
struct PlaneReach {
  Eigen::Vector3f normal;
  float offset;
  float margin;

  /// The plane collider `plane` of the current bounds. A collider whose local or
  /// world bound is not the infinite variant faults (the plane list and both bounds
  /// come from the same local bounds, so this is never reached). Inline: returned
  /// through memory, the normal was stored a float at a time and read back in a wide
  /// load, which waited for the stores to reach the cache.
  static PlaneReach of(std::uint64_t plane, const interface::QueryCollider& colliders,
                       const interface::ColliderWorldBoundCache& world_bounds, std::uint64_t plane_axis) {
    const interface::ColliderWorldBound& world = world_bounds.get(plane);
    const interface::ColliderLocalBound& local = colliders.local_bound(plane);
    if (!world.is_infinite() || !local.is_infinite()) [[unlikely]] finite_bound_fault();
    float n0, n1, n2;
    rotation_column(world.pose.rotation, plane_axis, n0, n1, n2);
    const Eigen::Vector3f& t = world.pose.translation;
    // N·t in Eigen's order for three terms, N₀t₀ + (N₁t₁ + N₂t₂).
    return PlaneReach{Eigen::Vector3f(n0, n1, n2), n0 * t.x() + (n1 * t.y() + n2 * t.z()), local.margin};
  }

  /// The box's lowest point along N, q_i = min_i where N_i ≥ 0 else max_i, lies at
  /// most m above the plane: N·q − d ≤ m (false when that is NaN).
  /// Written per coordinate, with the dot product in Eigen's order N₀q₀ + (N₁q₁ + N₂q₂):
  /// GCC left Eigen's select and dot out of line, a call for every node and collider
  /// the plane pass visits.
  bool touches(const interface::Aabb3& box) const {
    const float q0 = normal.x() >= 0.0f ? box.min.x() : box.max.x();
    const float q1 = normal.y() >= 0.0f ? box.min.y() : box.max.y();
    const float q2 = normal.z() >= 0.0f ? box.min.z() : box.max.z();
    return normal.x() * q0 + (normal.y() * q1 + normal.z() * q2) - offset <= margin;
  }

private:
  [[noreturn, gnu::cold, gnu::noinline]] static void finite_bound_fault();

  /// Column `axis` (n0, n1, n2) of the rotation matrix of q, with the products and sums Eigen's
  /// `toRotationMatrix` forms for it (t = 2q): X = (1 − (t_y y + t_z z), t_y x + t_z w,
  /// t_z x − t_y w), Y = (t_y x − t_z w, 1 − (t_x x + t_z z), t_z y + t_x w),
  /// Z = (t_z x + t_y w, t_z y − t_x w, 1 − (t_x x + t_y y)); the other six entries are
  /// not formed.
  static void rotation_column(const Eigen::Quaternionf& q, std::uint64_t axis, float& n0, float& n1, float& n2) {
    const float tx = 2.0f * q.x(), ty = 2.0f * q.y(), tz = 2.0f * q.z();
    switch (axis) {
      case 0:
        n0 = 1.0f - (ty * q.y() + tz * q.z()), n1 = ty * q.x() + tz * q.w(), n2 = tz * q.x() - ty * q.w();
        return;
      case 1:
        n0 = ty * q.x() - tz * q.w(), n1 = 1.0f - (tx * q.x() + tz * q.z()), n2 = tz * q.y() + tx * q.w();
        return;
      case 2:
        n0 = tz * q.x() + ty * q.w(), n1 = tz * q.y() - tx * q.w(), n2 = 1.0f - (tx * q.x() + ty * q.y());
        return;
      default: {
        const Eigen::Vector3f column = q.toRotationMatrix().col(static_cast<Eigen::Index>(axis));
        n0 = column.x(), n1 = column.y(), n2 = column.z();
      }
    }
  }
};

}  // namespace tarvensim_broadphase::broad_phase

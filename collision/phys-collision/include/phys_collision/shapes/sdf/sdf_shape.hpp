#pragma once

// The collision shape made of a sampled signed-distance field. Queries outside the field's
// samples degrade gracefully: distances fall back to the distance to the bounds box and
// ray casts report no hit.

#include <cstdint>
#include <optional>
#include <utility>

#include <Eigen/Core>

#include "phys_collision/raycast/ray.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/point_containment.hpp"
#include "phys_collision/shapes/sdf/sdf_octree_field.hpp"
#include "phys_geom/aabb3.hpp"

namespace phys_collision::shapes::sdf {

class SdfShape {
public:
  static constexpr std::uint64_t SET_KEY = container::SDF_SET_KEY;

  /// The shape of `field`; its volume is that of the field's bounds (0 when that is NaN).
  /// Its solid box is `solid_bound(field)`.
  explicit SdfShape(SdfOctreeField field);

  const SdfOctreeField& field() const { return field_; }
  /// A box holding every point where the field's distance is ≤ 0 (see `solid_bound`).
  const phys_geom::aabb3::Aabb3& solid_bound() const { return solid_bound_; }
  float volume() const { return volume_; }

  /// The field's distance; outside the sampled region the distance to the bounds box, and 0
  /// where the field cannot be evaluated.
  float signed_distance_to_point(const Eigen::Vector3f& point) const;
  /// `OnBoundary` when |d| ≤ threshold, else `Inside` for d < 0, else `Outside`.
  PointContainment contains_point_with_threshold(const Eigen::Vector3f& point, float threshold) const;
  /// (R, R) with R the largest distance from the origin to a corner of the bounds.
  std::pair<float, float> max_radius_and_max_angular_expansion() const;
  /// Sphere-traces the field inside its bounds. A ray starting inside gives no hit when
  /// `discard_inside`, else a hit at 0 with normal −direction. `direction` must be unit.
  std::optional<raycast::RayHit> raycast(const raycast::Ray& ray, bool discard_inside, float max_distance) const;
  /// The field's bounds.
  phys_geom::aabb3::Aabb3 compute_aabb() const { return field_.bounds(); }
  float compute_volume() const { return volume_; }

private:
  SdfOctreeField field_;
  phys_geom::aabb3::Aabb3 solid_bound_;
  float volume_ = 0.0f;
};

/// The union of the boxes of the leaves with a corner distance ≤ 0. Trilinear
/// interpolation is a convex combination of a cell's corners, so the field is > 0 in
/// every other leaf: the box holds the whole solid and the surface, and reaches past
/// the surface into the cells around it (a box ending on a face of the surface, such as
/// the mesh's own box, would hold points clamped to it exactly where rounding decides
/// the sign of the interpolated distance). The field's bounds when no leaf reaches the
/// solid.
phys_geom::aabb3::Aabb3 solid_bound(const SdfOctreeField& field);

/// Narrows a sign change of the distance between t_a and t_b (distances d_a, d_b) by
/// bisection; gives the parameter with the smallest |distance| seen and that distance, or
/// nothing when the field fails on the way.
std::optional<std::pair<float, float>> bisect_bracket(const SdfOctreeField& field, const raycast::Ray& ray, float t_a,
                                                      float d_a, float t_b, float d_b);

/// The hit at parameter t with the unit field gradient there as normal, or nothing when the
/// field gives no usable gradient.
std::optional<raycast::RayHit> finish_raycast(const SdfOctreeField& field, const raycast::Ray& ray, float t);

}  // namespace phys_collision::shapes::sdf

#pragma once

// Bounds, volume, distance, containment and ray queries of one Shape in its local
// frame. Primitive kinds answer in closed form; the complex kinds ask the set that
// holds their element (convex hulls and SDF shapes under their fixed keys, height
// fields under their plugin_id). A complex shape whose set is missing is a broken
// invariant ("plugin not found" for height fields, "shape set not found" otherwise).

#include <optional>

#include <Eigen/Core>

#include "phys_collision/raycast/ray.hpp"
#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/point_containment.hpp"
#include "phys_collision/shapes/shape.hpp"
#include "phys_geom/aabb3.hpp"

namespace phys_collision::shapes::shape {

/// The local box. The infinite plane spans every finite x and z and y from the lowest
/// finite float up to 0.
phys_geom::aabb3::Aabb3 compute_aabb(const Shape& shape, const container::ShapeContainer& container);

/// Cuboid 8·ex·ey·ez, sphere 4/3·π·r³, capsule π·r²·2h + 4/3·π·r³, cylinder π·r²·2h,
/// ellipsoid 4/3·π·a·b·c, infinite plane +∞.
float compute_volume(const Shape& shape, const container::ShapeContainer& container);

/// Euclidean distance to the surface, negative inside; absent for kinds without the
/// query (convex hulls, height fields).
std::optional<float> signed_distance_to_point(const Shape& shape, const container::ShapeContainer& container,
                                              const Eigen::Vector3f& point);

/// For primitives, from the signed distance s: `Outside` when s ≥ threshold,
/// `OnBoundary` when |s| < threshold, else `Inside`. Absent where unsupported.
std::optional<PointContainment> contains_point_with_threshold(const Shape& shape,
                                                             const container::ShapeContainer& container,
                                                             const Eigen::Vector3f& point, float threshold);

/// Ray in the shape's frame with a unit direction (see primitive_raycast.hpp).
std::optional<raycast::RayHit> raycast(const Shape& shape, const container::ShapeContainer& container,
                                       const raycast::Ray& ray, bool discard_inside, float max_distance);

}  // namespace phys_collision::shapes::shape

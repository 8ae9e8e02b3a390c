#pragma once

// Ray casts against the analytic shapes, in the shape's own frame.
//
// The direction must have unit length (the sphere and capsule-cap tests rely on it).
// With `ignore_inside` set, a ray that starts inside the shape reports no hit; with it
// clear, such a ray reports a hit at distance 0 whose normal is −direction. A hit
// beyond `max_distance` is no hit.

#include <optional>

#include "phys_collision/raycast/ray.hpp"
#include "phys_collision/shapes/shape.hpp"

namespace phys_collision::raycast {

/// The plane y = 0, solid below. A ray starting within 2^-23 of the plane hits at 0
/// with normal +y unless `ignore_inside`; a ray from below hits with normal −y unless
/// `ignore_inside`.
std::optional<RayHit> raycast(const shapes::shape::InfinitePlane& plane, const Ray& ray, float max_distance,
                              bool ignore_inside);
std::optional<RayHit> raycast(const shapes::shape::Cuboid& cuboid, const Ray& ray, float max_distance,
                              bool ignore_inside);
std::optional<RayHit> raycast(const shapes::shape::Sphere& sphere, const Ray& ray, float max_distance,
                              bool ignore_inside);
std::optional<RayHit> raycast(const shapes::shape::Capsule& capsule, const Ray& ray, float max_distance,
                              bool ignore_inside);
std::optional<RayHit> raycast(const shapes::shape::Cylinder& cylinder, const Ray& ray, float max_distance,
                              bool ignore_inside);
std::optional<RayHit> raycast(const shapes::shape::Ellipsoid& ellipsoid, const Ray& ray, float max_distance,
                              bool ignore_inside);

}  // namespace phys_collision::raycast

/*
 * Masks four triangles at once, one per lane: those with usable area and edge directions, and
 * those whose side planes along m enclose p.
 */
#include "phys_collision/collision_tasks/triangle_lanes.hpp"

namespace phys_collision::collision_tasks::triangle_lanes {

using namespace wide;

namespace {

/// Lanes where every component of e/|e| is finite.
M32x4 has_direction(const Vec3x4& e) {
  const F32x4 length = sqrt(dot(e, e));
  // A zero edge gives 0/0, which is NaN, so its lane fails.
  return is_finite(e.x / length) & is_finite(e.y / length) & is_finite(e.z / length);
}

}  // namespace

M32x4 usable_triangles(const Vec3x4& a, const Vec3x4& b, const Vec3x4& c) {
  const Vec3x4 normal = cross(b - a, c - a);
  const F32x4 area = sqrt(dot(normal, normal));
  return (area > F32x4{}) & is_finite(area) & has_direction(b - a) & has_direction(c - b) & has_direction(a - c);
}

M32x4 inside_prism(const Vec3x4& p, const Vec3x4& a, const Vec3x4& b, const Vec3x4& c, const Vec3x4& m,
                   float tolerance) {
  const F32x4 slack = F32x4::splat(tolerance);
  // Inside is the negative side, so m must oppose (b − a) × (c − a): for a = (0,0,0), b = (1,0,0),
  // p = (0.25,0.25,0), m = (0,0,−1) the first term is −0.25.
  return (dot(cross(b - a, p - a), m) <= slack) & (dot(cross(c - b, p - b), m) <= slack) &
         (dot(cross(a - c, p - c), m) <= slack);
}

}  // namespace phys_collision::collision_tasks::triangle_lanes

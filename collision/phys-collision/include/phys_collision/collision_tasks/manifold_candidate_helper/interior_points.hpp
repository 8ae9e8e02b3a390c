#pragma once

#include <array>

#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::manifold_candidate_helper {

/// Four points (x, z) in the plane of a cylinder cap, in the order P0 … P3.
struct CapPointsWide {
  std::array<wide::F32x4, 4> x;
  std::array<wide::F32x4, 4> z;
};

/// The cap's four axis rim points P0 = (r, 0), P1 = (−r, 0), P2 = (0, r), P3 = (0, −r),
/// with the one that the extreme point e = (extreme.x, extreme.z) belongs to (by its
/// larger coordinate and that coordinate's sign; P0/P1 when |e.x| > |e.z|) replaced by
///
///   (1 − w)·e + w·P,  w = clamp((|normal.y| − 0.9999)·20000, 0, 1),
///
/// so a tilted contact normal keeps the extreme point itself and a normal along the
/// cylinder axis gives the four axis points. Everything in the cylinder's local axes.
CapPointsWide generate_interior_points(const shapes::CylinderWide& cylinder, const wide::Vec3x4& normal,
                                       const wide::Vec3x4& extreme);

}  // namespace phys_collision::collision_tasks::manifold_candidate_helper

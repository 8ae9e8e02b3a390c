#pragma once

// The representative face of a hull written out face by face, as the rule reads: the
// answer a faster pick must give, ties included.
//
// Faces are visited in four lanes, lane k holding faces k, k + 4, k + 8, … of the plane
// bundles (the last bundle's padding lanes too: zero normal, lowest offset). With
// dist = |n·p − offset|, align = n·direction and Δ = dist_chosen − dist_f, a lane's
// later face f replaces its choice when Δ ≥ ε, or Δ > −ε and align_f > align_chosen, or
// Δ > −3ε, |align_f − align_chosen| < 1.5e-6 and f contains the point. Then lanes 1, 2, 3
// in turn replace lane 0's choice when Δ ≥ ε, or Δ ≥ −ε and better aligned, or Δ ≥ −ε, as
// aligned and containing the point. So among faces as near and as aligned that contain
// the point, the one visited last wins: the highest lane, in it the highest index.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <Eigen/Core>

#include "phys_collision/shapes/convex_hull.hpp"

namespace phys_collision_testing {

struct FaceChoice {
  std::uint32_t face;
  float dist;
  float align;
};

inline std::uint32_t reference_face_pick(const phys_collision::shapes::convex_hull::ConvexHull& hull,
                                         const Eigen::Vector3f& direction, const Eigen::Vector3f& point,
                                         float eps) {
  constexpr float ALIGN_TIE = 1.5e-6f;
  const std::uint32_t last_face = hull.face_count() - 1;
  const auto& bundles = hull.bounding_planes();
  const auto choice = [&](std::uint32_t face) {
    const auto& b = bundles[face / 4];
    const std::size_t lane = face % 4;
    const float nx = b.normal_x[lane], ny = b.normal_y[lane], nz = b.normal_z[lane];
    const float dist = std::fabs((nx * point.x() + ny * point.y() + nz * point.z()) - b.offset[lane]);
    return FaceChoice{face, dist, nx * direction.x() + ny * direction.y() + nz * direction.z()};
  };
  FaceChoice lanes[4];
  for (std::uint32_t lane = 0; lane < 4; ++lane) {
    FaceChoice& chosen = lanes[lane];
    chosen = choice(lane);
    for (std::uint32_t face = lane + 4; face < 4 * bundles.size(); face += 4) {
      const FaceChoice f = choice(face);
      const float delta = chosen.dist - f.dist;
      bool take = delta >= eps || (delta > -eps && f.align > chosen.align);
      if (!take && delta > -3.0f * eps && std::fabs(f.align - chosen.align) < ALIGN_TIE) {
        take = hull.is_in_face_scalar(point, std::min(face, last_face));
      }
      if (take) chosen = f;
    }
  }
  FaceChoice best = lanes[0];
  for (std::uint32_t lane = 1; lane < 4; ++lane) {
    const FaceChoice& f = lanes[lane];
    const float delta = best.dist - f.dist;
    if (delta >= eps || (delta >= -eps && f.align > best.align) ||
        (delta >= -eps && std::fabs(f.align - best.align) < ALIGN_TIE && hull.is_in_face_scalar(point, f.face))) {
      best = f;
    }
  }
  return best.face;
}

}  // namespace phys_collision_testing

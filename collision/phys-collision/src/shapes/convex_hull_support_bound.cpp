#include "phys_collision/shapes/convex_hull_support_bound.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "convex_hull_tolerances.hpp"

namespace phys_collision::shapes::convex_hull {

using wide::F32x4;
using wide::M32x4;

std::array<float, 27> ConvexHull::filled_lowest() {
  std::array<float, 27> supports;
  supports.fill(tolerances::LOWEST);
  return supports;
}

void ConvexHull::widen_cube_supports(const Eigen::Vector3f& v) {
  for (int x = -1; x <= 1; ++x) {
    for (int y = -1; y <= 1; ++y) {
      for (int z = -1; z <= 1; ++z) {
        float& support = cube_supports_[9 * (x + 1) + 3 * (y + 1) + (z + 1)];
        // Formed as a support value is, (x·v.x + y·v.y) + z·v.z.
        const float value =
            (static_cast<float>(x) * v.x() + static_cast<float>(y) * v.y()) + static_cast<float>(z) * v.z();
        support = std::max(support, value);
      }
    }
  }
  vertex_extent_ = std::max(vertex_extent_, (std::fabs(v.x()) + std::fabs(v.y())) + std::fabs(v.z()));
}

namespace {

// The slot of u is 13 + 9·u.x + 3·u.y + u.z, so with t = (9·s_x, 3·s_y, s_z) the face is
// 13 + t_{i₁}, the corner 13 + t_x + t_y + t_z and the edge the corner less t_{i₃}.
float support_bound(const std::array<float, 27>& supports, float x, float y, float z) {
  std::array<float, 3> a{std::fabs(x), std::fabs(y), std::fabs(z)};
  std::array<int, 3> t{x < 0.0f ? -9 : 9, y < 0.0f ? -3 : 3, z < 0.0f ? -1 : 1};
  // Sorted by magnitude, largest first; t follows.
  if (a[0] < a[1]) {
    std::swap(a[0], a[1]);
    std::swap(t[0], t[1]);
  }
  if (a[1] < a[2]) {
    std::swap(a[1], a[2]);
    std::swap(t[1], t[2]);
  }
  if (a[0] < a[1]) {
    std::swap(a[0], a[1]);
    std::swap(t[0], t[1]);
  }
  const float face = supports[static_cast<std::size_t>(13 + t[0])];
  const float edge = supports[static_cast<std::size_t>(13 + t[0] + t[1])];
  const float corner = supports[static_cast<std::size_t>(13 + t[0] + t[1] + t[2])];
  return ((a[0] - a[1]) * face + (a[1] - a[2]) * edge) + a[2] * corner;
}

}  // namespace

F32x4 support_bounds(const std::array<const ConvexHull*, 4>& hulls, const wide::Vec3x4& d, M32x4 lanes) {
  F32x4 bounds;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (!lanes.lane(lane)) continue;
    const float x = d.x[lane], y = d.y[lane], z = d.z[lane];
    const bool finite = std::fabs(x) < INFINITY && std::fabs(y) < INFINITY && std::fabs(z) < INFINITY;
    bounds.set(lane, finite ? support_bound(hulls[lane]->cube_supports(), x, y, z) : NAN);
  }
  return bounds;
}

}  // namespace phys_collision::shapes::convex_hull

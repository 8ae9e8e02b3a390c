#include "phys_collision/shapes/convex_hull_support_bound.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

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

using wide::RawI32x4;

/// The magnitudes and slot steps of one axis's components, lane by lane.
struct Axis {
  F32x4 magnitude;
  RawI32x4 step;
};

Axis axis(F32x4 component, std::int32_t step) {
  const RawI32x4 positive{step, step, step, step};
  return {wide::abs(component), (component < F32x4::splat(0.0f)).v ? -positive : positive};
}

/// Swaps a and b in the lanes where a's magnitude is below b's.
void order(Axis& a, Axis& b) {
  const M32x4 swap = a.magnitude < b.magnitude;
  const Axis larger{select(swap, b.magnitude, a.magnitude), swap.v ? b.step : a.step};
  b = {select(swap, a.magnitude, b.magnitude), swap.v ? a.step : b.step};
  a = larger;
}

}  // namespace

// The slot of u is 13 + 9·u.x + 3·u.y + u.z, so with t = (9·s_x, 3·s_y, s_z) the face is
// 13 + t_{i₁}, the corner 13 + t_x + t_y + t_z and the edge the corner less t_{i₃}. The
// four lanes are sorted and summed in packets, with selects for the sort's swaps: the lanes'
// directions come in no order a branch could learn. Every slot is in 0..26 whatever the
// direction, so a lane outside `lanes` reads a row of zeros and a direction that is not
// finite is replaced after the sums.
F32x4 support_bounds(const std::array<const ConvexHull*, 4>& hulls, const wide::Vec3x4& d, M32x4 lanes) {
  Axis first = axis(d.x, 9), second = axis(d.y, 3), third = axis(d.z, 1);
  // Sorted by magnitude, largest first.
  order(first, second);
  order(second, third);
  order(first, second);
  static constexpr std::array<float, 27> kNoHull{};
  F32x4 face, edge, corner;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    const float* supports = lanes.lane(lane) ? hulls[lane]->cube_supports().data() : kNoHull.data();
    const std::int32_t slot = 13 + first.step[lane];
    face.set(lane, supports[slot]);
    edge.set(lane, supports[slot + second.step[lane]]);
    corner.set(lane, supports[slot + second.step[lane] + third.step[lane]]);
  }
  const F32x4 bounds = ((first.magnitude - second.magnitude) * face + (second.magnitude - third.magnitude) * edge) +
                       third.magnitude * corner;
  const F32x4 inf = F32x4::splat(INFINITY);
  const M32x4 finite = (wide::abs(d.x) < inf) & (wide::abs(d.y) < inf) & (wide::abs(d.z) < inf);
  return select(lanes, select(finite, bounds, F32x4::splat(NAN)), F32x4::splat(0.0f));
}

}  // namespace phys_collision::shapes::convex_hull

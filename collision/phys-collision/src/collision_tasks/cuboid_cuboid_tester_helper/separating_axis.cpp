#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/separating_axis.hpp"

#include <limits>

namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper {

using namespace wide;

namespace {

constexpr float EPSILON = std::numeric_limits<float>::epsilon();
constexpr float NEVER = std::numeric_limits<float>::max();

/// Σ h_i·|a_i|: the half extent of a cuboid along a (a in the cuboid's frame).
F32x4 extent_along(const Vec3x4& half, const Vec3x4& a) {
  return half.x * abs(a.x) + half.y * abs(a.y) + half.z * abs(a.z);
}

/// Σ hB_j·|a·c_j|: B's half extent along a, with B's axes c_j.
F32x4 extent_of_b_along(const Vec3x4& half_b, const AxesX4& axes_b, const Vec3x4& a) {
  return half_b.x * abs(dot(a, axes_b[0])) + half_b.y * abs(dot(a, axes_b[1])) + half_b.z * abs(dot(a, axes_b[2]));
}

/// Keeps `candidate` where it is strictly shallower than `best`.
void keep_shallower(SeparatingAxis& best, const SeparatingAxis& candidate) {
  const M32x4 better = candidate.depth < best.depth;
  best.axis = select(better, candidate.axis, best.axis);
  best.depth = select(better, candidate.depth, best.depth);
}

/// The overlap along one edge cross a (unnormalised): 3.4028235e38 when |a| < ε.
SeparatingAxis cross_axis(const Vec3x4& half_a, const Vec3x4& half_b, const Vec3x4& a, const RelativePose& relative) {
  const F32x4 length = sqrt(dot(a, a));
  const M32x4 degenerate = length < F32x4::splat(EPSILON);
  const Vec3x4 unit = select(degenerate, a, Vec3x4{a.x / length, a.y / length, a.z / length});
  const F32x4 depth =
      extent_along(half_a, unit) + extent_of_b_along(half_b, relative.rotation, unit) - abs(dot(unit, relative.offset));
  return {unit, select(degenerate, F32x4::splat(NEVER), depth)};
}

}  // namespace

SeparatingAxis edge_cross_shape_a_axis_test(const Vec3x4& half_a, const Vec3x4& half_b, const Vec3x4& edge,
                                            const RelativePose& relative) {
  const F32x4 zero;
  SeparatingAxis best = cross_axis(half_a, half_b, {zero, edge.z, -edge.y}, relative);      // e × x̂
  keep_shallower(best, cross_axis(half_a, half_b, {-edge.z, zero, edge.x}, relative));     // e × ŷ
  keep_shallower(best, cross_axis(half_a, half_b, {edge.y, -edge.x, zero}, relative));     // e × ẑ
  return best;
}

SeparatingAxis calculate_separating_axis(const Vec3x4& half_a, const Vec3x4& half_b, const RelativePose& relative) {
  const AxesX4& r = relative.rotation;
  const Vec3x4& d = relative.offset;
  SeparatingAxis best = edge_cross_shape_a_axis_test(half_a, half_b, r[0], relative);
  keep_shallower(best, edge_cross_shape_a_axis_test(half_a, half_b, r[1], relative));
  keep_shallower(best, edge_cross_shape_a_axis_test(half_a, half_b, r[2], relative));

  // A's face axes: depth = hA_k + Σ_j |R_kj|·hB_j − |d_k|, R_kj = component k of B's axis j.
  const F32x4 zero;
  const F32x4 one = F32x4::splat(1.0f);
  const Vec3x4 row_x{r[0].x, r[1].x, r[2].x};
  const Vec3x4 row_y{r[0].y, r[1].y, r[2].y};
  const Vec3x4 row_z{r[0].z, r[1].z, r[2].z};
  keep_shallower(best, {{one, zero, zero}, half_a.x + extent_along(half_b, row_x) - abs(d.x)});
  keep_shallower(best, {{zero, one, zero}, half_a.y + extent_along(half_b, row_y) - abs(d.y)});
  keep_shallower(best, {{zero, zero, one}, half_a.z + extent_along(half_b, row_z) - abs(d.z)});

  // B's face axes c_k: depth = hB_k + Σ_j |c_k,j|·hA_j − |d·c_k|.
  keep_shallower(best, {r[0], half_b.x + extent_along(half_a, r[0]) - abs(dot(d, r[0]))});
  keep_shallower(best, {r[1], half_b.y + extent_along(half_a, r[1]) - abs(dot(d, r[1]))});
  keep_shallower(best, {r[2], half_b.z + extent_along(half_a, r[2]) - abs(dot(d, r[2]))});
  return best;
}

}  // namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper

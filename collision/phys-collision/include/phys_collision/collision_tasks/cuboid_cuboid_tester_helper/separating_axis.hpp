#pragma once

// The axis of least overlap of two cuboids (separating-axis test over the nine edge
// crosses and the six face axes), four pairs at once.

#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/cuboid_face_init_config.hpp"
#include "phys_collision/wide/f32x4.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper {

/// Cuboid B seen from cuboid A: B's centre and B's axes (columns), in A's local frame.
struct RelativePose {
  wide::Vec3x4 offset;
  AxesX4 rotation;
};

/// An axis in A's local frame (its side not yet decided) and the overlap of the two
/// cuboids along it: negative when they are apart.
struct SeparatingAxis {
  wide::Vec3x4 axis;
  wide::F32x4 depth;
};

/// Overlap along a unit axis a, with hA, hB the half extents, c_j B's axes and d B's
/// centre (all in A's frame):
///
///   depth = Σ hA_i·|a_i| + Σ hB_j·|a·c_j| − |a·d|
///
/// The crosses of the edge direction e with A's axes, e × x̂, e × ŷ, e × ẑ, in this
/// order, normalised; a cross shorter than the float epsilon 1.1920929e-7 gets depth
/// 3.4028235e38. A later cross replaces the earlier result only when strictly
/// shallower.
SeparatingAxis edge_cross_shape_a_axis_test(const wide::Vec3x4& half_a, const wide::Vec3x4& half_b,
                                            const wide::Vec3x4& edge, const RelativePose& relative);

/// The least overlap over, in this order: the edge crosses of B's axes 0, 1, 2; A's
/// face axes x, y, z (depth hA_k + Σ_j |R_kj|·hB_j − |d_k|); B's face axes c_k
/// (depth hB_k + Σ_j |c_k,j|·hA_j − |d·c_k|). Ties keep the earlier axis.
SeparatingAxis calculate_separating_axis(const wide::Vec3x4& half_a, const wide::Vec3x4& half_b,
                                         const RelativePose& relative);

}  // namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper

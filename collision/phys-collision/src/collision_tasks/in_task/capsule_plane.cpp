#include "phys_collision/collision_tasks/in_task/capsule_plane.hpp"

#include "collision_tasks/in_task/contact_slot.hpp"
#include "collision_tasks/in_task/wide_rotation.hpp"
#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

void PairWideTest<shapes::CapsuleWide, shapes::InfinitePlaneWide>::test(
    const shapes::CapsuleWide& a, const shapes::InfinitePlaneWide&, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const Vec3x4 n = common::Mat3x4::rounded_y_axis(context.orientation_b, context.pair_count);
  const Vec3x4 u = in_task::RotationX4(context.orientation_a).col1;
  const F32x4 z = dot(n, -context.offset_b);
  const F32x4 k = a.half_height * dot(n, u);
  const Vec3x4 end = u * a.half_height;
  const Vec3x4 sink = n * a.radius;
  const F32x4 min_depth = -context.speculative_margin;

  const F32x4 depth_top = a.radius - (z + k);
  in_task::write_slot(manifold, 0, end - sink, depth_top, in_task::feature(0), depth_top > min_depth);
  const F32x4 depth_bottom = a.radius - (z - k);
  in_task::write_slot(manifold, 1, -end - sink, depth_bottom, in_task::feature(1), depth_bottom > min_depth);
  manifold.normal = n;
}

}  // namespace phys_collision::collision_tasks::traits

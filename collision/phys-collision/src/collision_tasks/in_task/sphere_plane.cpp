#include "phys_collision/collision_tasks/in_task/sphere_plane.hpp"

#include "collision_tasks/in_task/contact_slot.hpp"
#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

void PairWideTest<shapes::SphereWide, shapes::InfinitePlaneWide>::test(
    const shapes::SphereWide& a, const shapes::InfinitePlaneWide&, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const Vec3x4 n = common::Mat3x4::rounded_y_axis(context.orientation_b, context.pair_count);
  const F32x4 h = dot(n, -context.offset_b);
  const F32x4 depth = a.radius - h;
  in_task::write_slot(manifold, 0, n * -a.radius, depth, in_task::feature(0), depth > -context.speculative_margin);
  manifold.normal = n;
}

}  // namespace phys_collision::collision_tasks::traits

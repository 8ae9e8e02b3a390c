#include "phys_collision/collision_tasks/in_task/ellipsoid_plane.hpp"

#include "collision_tasks/in_task/contact_slot.hpp"
#include "collision_tasks/in_task/wide_rotation.hpp"
#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

void PairWideTest<pairs::EllipsoidWide, shapes::InfinitePlaneWide>::test(
    const pairs::EllipsoidWide& a, const shapes::InfinitePlaneWide&, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const Vec3x4 n = common::Mat3x4::rounded_y_axis(context.orientation_b, context.pair_count);
  const F32x4 h = dot(n, -context.offset_b);
  const Vec3x4 m = in_task::rotate_inverse(context.orientation_a, n);
  const Vec3x4& r = a.semi_axes;
  const Vec3x4 rm{r.x * m.x, r.y * m.y, r.z * m.z};
  const F32x4 e = sqrt(dot(rm, rm));
  const F32x4 depth = e - h;
  const Vec3x4 s = in_task::divide(-Vec3x4{r.x * r.x * m.x, r.y * r.y * m.y, r.z * r.z * m.z},
                                   max(e, F32x4::splat(1.1920929e-7f)));
  in_task::write_slot(manifold, 0, in_task::rotate(context.orientation_a, s), depth, in_task::feature(0),
                      depth > -context.speculative_margin);
  manifold.normal = n;
}

}  // namespace phys_collision::collision_tasks::traits

#include "phys_collision/collision_tasks/in_task/sphere_sphere.hpp"

#include "collision_tasks/in_task/contact_slot.hpp"
#include "collision_tasks/in_task/wide_rotation.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

void PairWideTest<shapes::SphereWide, shapes::SphereWide>::test(
    const shapes::SphereWide& a, const shapes::SphereWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const Vec3x4& o = context.offset_b;
  const F32x4 s = dot(o, o);
  const F32x4 d = sqrt(s);
  const Vec3x4 up{F32x4(), F32x4::splat(1.0f), F32x4()};
  const Vec3x4 n = select(s > F32x4(), in_task::divide(-o, d), up);
  const F32x4 depth = a.radius + b.radius - d;
  in_task::write_slot(manifold, 0, n * -a.radius, depth, in_task::feature(0), depth > -context.speculative_margin);
  manifold.normal = n;
}

}  // namespace phys_collision::collision_tasks::traits

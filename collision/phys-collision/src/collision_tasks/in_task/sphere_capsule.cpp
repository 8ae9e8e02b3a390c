#include "phys_collision/collision_tasks/in_task/sphere_capsule.hpp"

#include "collision_tasks/in_task/contact_slot.hpp"
#include "collision_tasks/in_task/wide_rotation.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

void PairWideTest<shapes::SphereWide, shapes::CapsuleWide>::test(
    const shapes::SphereWide& a, const shapes::CapsuleWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const Vec3x4& o = context.offset_b;
  const in_task::RotationX4 rotation(context.orientation_b);
  const Vec3x4& axis = rotation.col1;
  const F32x4 t = max(min(-dot(o, axis), b.half_height), -b.half_height);
  const Vec3x4 c = o + axis * t;
  const F32x4 s = dot(c, c);
  const F32x4 d = sqrt(s);
  const Vec3x4 w = select(s > F32x4(), in_task::divide(c, d), rotation.col0);
  const Vec3x4 n = -w;
  const F32x4 depth = a.radius + b.radius - d;
  in_task::write_slot(manifold, 0, n * -a.radius, depth, in_task::feature(0), depth > -context.speculative_margin);
  manifold.normal = n;
}

}  // namespace phys_collision::collision_tasks::traits

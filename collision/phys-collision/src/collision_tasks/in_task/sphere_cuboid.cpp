#include "phys_collision/collision_tasks/in_task/sphere_cuboid.hpp"

#include "collision_tasks/in_task/contact_slot.hpp"
#include "collision_tasks/in_task/wide_rotation.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

void PairWideTest<shapes::SphereWide, shapes::CuboidWide>::test(
    const shapes::SphereWide& a, const shapes::CuboidWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const in_task::RotationX4 rotation(context.orientation_b);
  const Vec3x4& e = b.half_extents;
  const Vec3x4 c = -rotation.apply_inverse(context.offset_b);

  const F32x4 gx = e.x - abs(c.x);
  const F32x4 gy = e.y - abs(c.y);
  const F32x4 gz = e.z - abs(c.z);
  const F32x4 gmin = min(min(gx, gy), gz);

  const Vec3x4 p{min(max(c.x, -e.x), e.x), min(max(c.y, -e.y), e.y), min(max(c.z, -e.z), e.z)};
  const Vec3x4 d = c - p;
  const F32x4 s = dot(d, d);

  // Inside: push out through the nearest face.
  const F32x4 zero{};
  const F32x4 one = F32x4::splat(1.0f);
  const M32x4 on_x = gmin == gx;
  const M32x4 on_y = ~on_x & (gmin == gy);
  const M32x4 on_z = ~on_x & ~on_y;
  const Vec3x4 sign_of_c{select(c.x > zero, one, -one), select(c.y > zero, one, -one), select(c.z > zero, one, -one)};
  const Vec3x4 face_normal{select(on_x, sign_of_c.x, zero), select(on_y, sign_of_c.y, zero),
                           select(on_z, sign_of_c.z, zero)};
  const F32x4 face_depth = a.radius + gmin;

  // Outside: from the closest point of the cuboid to the centre.
  const F32x4 distance = sqrt(s);
  const Vec3x4 closest_normal = d * (one / distance);
  const F32x4 closest_depth = a.radius - distance;

  const M32x4 inside = s == zero;
  const Vec3x4 n = rotation.apply(select(inside, face_normal, closest_normal));
  const F32x4 depth = select(inside, face_depth, closest_depth);
  in_task::write_slot(manifold, 0, n * -a.radius, depth, in_task::feature(0), depth > -context.speculative_margin);
  manifold.normal = n;
}

}  // namespace phys_collision::collision_tasks::traits

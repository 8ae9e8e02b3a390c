/*
 * Computes the one contact of a sphere and a cylinder in closed form, four pairs at a time. It
 * works in the cylinder's frame, whose y is the axis, and turns the normal and offset to world
 * axes at the end.
 */
#include "phys_collision/collision_tasks/sphere_cylinder_tester.hpp"

#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

void PairWideTest<shapes::SphereWide, shapes::CylinderWide>::test(
    const shapes::SphereWide& a, const shapes::CylinderWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const F32x4 zero{};
  const F32x4 one = F32x4::splat(1.0f);
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion(context.orientation_b);
  const Vec3x4 p = rb.apply_transpose(-context.offset_b);
  const F32x4& hc = b.half_height;
  const F32x4& rc = b.radius;

  const F32x4 radial = sqrt(p.x * p.x + p.z * p.z);
  // On the axis rc / 0 is computed too, but select drops that lane's result and keeps 1.
  const F32x4 squeeze = select(radial > rc, rc / radial, one);
  const Vec3x4 q{p.x * squeeze, common::clamp(p.y, -hc, hc), p.z * squeeze};
  const Vec3x4 v = q - p;
  const F32x4 v_length = common::length(v);

  const F32x4 cap_depth = hc - abs(p.y);
  const F32x4 side_depth = rc - radial;
  const M32x4 cap = side_depth >= cap_depth;
  const Vec3x4 cap_normal{zero, select(p.y > zero, one, -one), zero};
  // Close to the axis p has no usable radial direction, so x stands in.
  const Vec3x4 side_normal =
      select(radial <= rc * 1e-5f, Vec3x4{one, zero, zero}, Vec3x4{p.x / radial, zero, p.z / radial});
  // A centre inside is its own closest point and gives no direction, so the nearer of cap and side
  // decides, the cap on a tie.
  const M32x4 inside = v_length < F32x4::splat(1e-7f);
  const Vec3x4 normal = select(inside, select(cap, cap_normal, side_normal), common::divide(p - q, v_length));
  const F32x4 depth = select(inside, a.radius + select(cap, cap_depth, side_depth), a.radius - v_length);

  const Vec3x4 normal_world = rb.apply(normal);
  manifold.normal = normal_world;
  // With hc = 1, radius 0.3 and p = (0, 1.2, 0), v is (0, −0.2, 0) and depth 0.1, so the offset is
  // (0, −0.3, 0), on the sphere.
  manifold.offsets[0] = rb.apply(v) - normal_world * depth;
  manifold.depths[0] = depth;
  manifold.feature_ids[0] = {0, 0, 0, 0};
  manifold.contact_exists[0] = depth >= -context.speculative_margin;
}

}  // namespace phys_collision::collision_tasks::traits

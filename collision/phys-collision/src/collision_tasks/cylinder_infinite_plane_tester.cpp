#include "phys_collision/collision_tasks/cylinder_infinite_plane_tester.hpp"

#include <cmath>

#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

void PairWideTest<shapes::CylinderWide, shapes::InfinitePlaneWide>::test(
    const shapes::CylinderWide& a, const shapes::InfinitePlaneWide&, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion_rounded(context.orientation_b);
  const common::Mat3x4 ra = common::Mat3x4::from_quaternion(context.orientation_a);
  const Vec3x4 centre = rb.apply_transpose(-context.offset_b);
  const Vec3x4 axis = rb.apply_transpose(ra.col1);
  const F32x4 margin = context.speculative_margin;

  const Vec3x4 up{F32x4(), F32x4::splat(1.0f), F32x4()};
  const Vec3x4 w = up - axis * axis.y;
  const F32x4 w2 = dot(w, w);
  const F32x4 w_length = sqrt(w2);
  const F32x4 inv = 1.0f / w_length;
  const M32x4 tilted = (w2 > F32x4::splat(1e-6f)) & (abs(inv) < F32x4::splat(INFINITY));
  // Down across the axis: −w/|w|, or the cylinder's own x axis when it stands
  // face-on (every rim point is then equally low).
  const Vec3x4 down = select(tilted, w * (-inv), rb.apply_transpose(ra.col0));
  const Vec3x4 across = cross(axis, down);

  const Vec3x4 half_axis = axis * a.half_height;
  const Vec3x4 caps[2] = {centre + half_axis, centre - half_axis};
  const M32x4 second_lower = caps[1].y < caps[0].y;
  const Vec3x4 lower_cap = select(second_lower, caps[1], caps[0]);
  const F32x4 r = a.radius;
  const Vec3x4 points[4] = {
      caps[0] + down * r,
      caps[1] + down * r,
      lower_cap + down * (r * -0.5f) + across * (r * 0.866025388f),
      lower_cap + down * (r * -0.5f) - across * (r * 0.866025388f),
  };
  for (std::size_t k = 0; k < 4; ++k) {
    const F32x4 depth = -points[k].y;
    manifold.offsets[k] = rb.apply(points[k] - centre);
    manifold.depths[k] = depth;
    const auto id = static_cast<std::uint32_t>(k);
    manifold.feature_ids[k] = {id, id, id, id};
    manifold.contact_exists[k] = depth >= -margin;
  }
  manifold.normal = rb.col1;
}

}  // namespace phys_collision::collision_tasks::traits

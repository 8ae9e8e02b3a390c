#include "phys_collision/collision_tasks/cylinder_infinite_plane_tester.hpp"

#include <cfloat>
#include <cmath>

#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

void PairWideTest<shapes::CylinderWide, shapes::InfinitePlaneWide>::test(
    const shapes::CylinderWide& a, const shapes::InfinitePlaneWide&, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion(context.orientation_b);
  const Vec3x4 centre = rb.apply_transpose(-context.offset_b);
  const Vec3x4 axis = rb.apply_transpose(common::Mat3x4::from_quaternion(context.orientation_a).col1);
  const F32x4 margin = context.speculative_margin;

  const Vec3x4 up{F32x4(), F32x4::splat(1.0f), F32x4()};
  const Vec3x4 w = up - axis * axis.y;
  const F32x4 w2 = dot(w, w);
  const M32x4 face_on = w2 <= F32x4::splat(1e-6f);
  const F32x4 w_length = sqrt(w2);
  const F32x4 inv = 1.0f / w_length;
  const M32x4 tilted = (w2 > F32x4()) & (abs(inv) < F32x4::splat(INFINITY));
  const Vec3x4 rim_offset = select(tilted, w * (a.radius * inv), Vec3x4{});
  const F32x4 rim_drop = select(tilted, a.radius * w_length, F32x4());

  const Vec3x4 half_axis = axis * a.half_height;
  const Vec3x4 caps[2] = {centre + half_axis, centre - half_axis};
  for (std::size_t k = 0; k < 2; ++k) {
    const Vec3x4& cap = caps[k];
    const M32x4 cap_centre = face_on & (cap.y <= margin);
    const Vec3x4 rim = cap - rim_offset;
    const F32x4 rim_height = cap.y - rim_drop;
    const M32x4 rim_point = ~cap_centre & (rim_height <= margin);
    const Vec3x4 point = select(cap_centre, cap, rim);
    const F32x4 depth =
        select(cap_centre, -cap.y, select(rim_point, -rim_height, F32x4::splat(-FLT_MAX)));
    manifold.offsets[k] = rb.apply(point - centre);
    manifold.depths[k] = depth;
    manifold.feature_ids[k] = {static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k),
                               static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k)};
    manifold.contact_exists[k] = depth >= -margin;
  }
  manifold.normal = rb.col1;
}

}  // namespace phys_collision::collision_tasks::traits

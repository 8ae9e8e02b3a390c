#include "phys_collision/collision_tasks/capsule_capsule_tester.hpp"

#include "collision_tasks/in_task/contact_slot.hpp"
#include "collision_tasks/tester_basics.hpp"
#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using tester_basics::EPSILON;
using common::clamp;

void PairWideTest<shapes::CapsuleWide, shapes::CapsuleWide>::test(
    const shapes::CapsuleWide& a, const shapes::CapsuleWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const common::Mat3x4 ra = common::Mat3x4::from_quaternion(context.orientation_a);
  const Vec3x4& ua = ra.col1;
  const Vec3x4 ub = common::Mat3x4::from_quaternion(context.orientation_b).col1;
  const Vec3x4& o = context.offset_b;
  const F32x4 ha = a.half_height;
  const F32x4 hb = b.half_height;

  // Closest parameters of the two axis lines, then each clamped to the range of its
  // segment that faces the other segment.
  const F32x4 da = dot(ua, o);
  const F32x4 db = dot(ub, o);
  const F32x4 e = dot(ua, ub);
  const F32x4 abs_e = abs(e);
  const F32x4 ta = (da - db * e) / max(1.0f - e * e, F32x4::splat(1e-15f));
  const F32x4 tb = e * ta - db;
  const F32x4 ta_min = clamp(da - hb * abs_e, -ha, ha);
  const F32x4 ta_max = clamp(da + hb * abs_e, -ha, ha);
  const F32x4 tb_min = clamp(-ha * abs_e - db, -hb, hb);
  const F32x4 tb_max = clamp(ha * abs_e - db, -hb, hb);
  const F32x4 ta_closest = clamp(ta, ta_min, ta_max);
  const F32x4 tb_closest = clamp(tb, tb_min, tb_max);
  const Vec3x4 d = ua * ta_closest - (o + ub * tb_closest);
  const F32x4 length = sqrt(dot(d, d));
  const Vec3x4 n = select(length > F32x4::splat(EPSILON), common::divide(d, length), ra.col0);

  // Spread: axes in one plane with n (s = 0) give the ends of the facing range.
  const Vec3x4 q = cross(ub, n);
  const F32x4 q2 = dot(q, q);
  const F32x4 ua_q = dot(ua, q);
  const F32x4 s = select(q2 < F32x4::splat(1e-10f), F32x4(), ua_q * ua_q / q2);
  const F32x4 w = clamp((0.0025f - s) * 416.66666f, F32x4(), F32x4::splat(1.0f));
  const F32x4 keep = 1.0f - w;
  const std::array<F32x4, 2> t{w * ta_min + keep * ta_closest, w * ta_max + keep * ta_closest};

  const F32x4 min_depth = -context.speculative_margin;
  const M32x4 perpendicular_axes = abs_e < F32x4::splat(EPSILON);
  const M32x4 spread = t[1] - t[0] > ha * EPSILON;
  for (std::size_t k = 0; k < 2; ++k) {
    // B's point for contact k is the point of B's facing range closest to A(t_k):
    // tb = e·t_k − db. (Mapping t_k back through B's projection onto A, (t_k − da)/e,
    // agrees with it for parallel axes but not otherwise: with both closest points at
    // segment ends it measures to a far point of B and can miss an overlap entirely.)
    const F32x4 tb_k = clamp(e * t[k] - db, tb_min, tb_max);
    const F32x4 distance = select(perpendicular_axes, length, dot(n, ua * t[k] - o - ub * tb_k));
    const F32x4 depth = a.radius + b.radius - distance;
    const M32x4 exists = (depth >= min_depth) & (k == 0 ? M32x4::all_true() : spread);
    in_task::write_slot(manifold, k, ua * t[k] - n * a.radius, depth, in_task::feature(static_cast<std::uint32_t>(k)),
                        exists);
  }
  manifold.normal = n;
}

}  // namespace phys_collision::collision_tasks::traits

#pragma once

// Capsule A (half length hl, radius r, axis u) against cylinder B (half length hc,
// radius rc, axis ŷ), worked out in B's frame with p the capsule centre and u the
// capsule axis there. Up to two contacts, feature ids 0 and 1.

#include "phys_collision/collision_tasks/traits/pair_wide_test.hpp"
#include "phys_collision/shapes/shape_wide.hpp"

namespace phys_collision::collision_tasks::capsule_cylinder_tester {

/// The closest point of the solid cylinder |y| ≤ hc, x² + z² ≤ rc² to `point`.
wide::Vec3x4 closest_point_on_cylinder(const wide::Vec3x4& point, wide::F32x4 half_height, wide::F32x4 radius);

/// d = P(t) − Q(P(t)) for the point P(t) = p + u·t of the segment t ∈ [−hl, hl]
/// found by bisection (at most 12 steps, from t = 0 in the bracket [−hl, hl]): Q is
/// the closest point of the solid cylinder to P(t) and t' = clamp(u·Q − u·p) to the
/// bracket; a lane stops once |t' − t| < hl·1e-7, otherwise the bracket's lower end
/// moves to t' when t' > t (else its upper end) and t to the bracket's middle.
/// Lanes set in `done` are not moved.
wide::Vec3x4 get_closest_offset_between_line_segment_and_cylinder(const wide::Vec3x4& p, const wide::Vec3x4& u,
                                                                  wide::F32x4 half_length,
                                                                  const shapes::CylinderWide& cylinder,
                                                                  wide::M32x4 done);

struct NormalAndDepth {
  wide::Vec3x4 normal;
  wide::F32x4 depth;
};

/// Normal and depth (capsule radius not included) when the capsule axis touches or
/// crosses the cylinder, the shallower of
///   cap:  depth hc − (|p.y| − hl·|u.y|), normal ±ŷ by the sign of p.y (−ŷ at p.y ≤ 0)
///   side: n = the unit vector from the closest point of the cylinder's axis segment
///         to the closest point of the capsule's ((1, 0, 0) when shorter than 1e-7),
///         depth rc·√max(1 − n.y², 0) + hc·|n.y| + hl·|n·u| − n·p
/// the side only when strictly shallower.
NormalAndDepth calibrate_normal_and_depth(const wide::Vec3x4& p, const wide::Vec3x4& u, wide::F32x4 half_length,
                                          const shapes::CylinderWide& cylinder);

struct CapChord {
  wide::Vec3x4 points[2];
  /// Set where the chord is longer than 1e-5 of its parameter range.
  wide::M32x4 two;
};

/// The capsule axis end points p ± u·hl carried along n onto the cap plane facing n
/// (y = hc when n.y > 0, else −hc) and the chord between them clipped to the cap
/// circle: roots σ0 ≤ σ1 of |E0 + σ·(E1 − E0)|² = rc², each clamped to [0, 1] (both
/// 0 when the quadratic coefficient < 1e-12; a negative discriminant counts as 0).
CapChord calibrate_cap_contacts(const wide::Vec3x4& p, const wide::Vec3x4& u, wide::F32x4 half_length,
                                const wide::Vec3x4& n, const shapes::CylinderWide& cylinder);

}  // namespace phys_collision::collision_tasks::capsule_cylinder_tester

namespace phys_collision::collision_tasks::traits {

/// 1. d = get_closest_offset_between_line_segment_and_cylinder; n = d/|d|, depth
///    r − |d|; where |d| < 1e-6 (the axis touches the cylinder) normal and depth
///    come from calibrate_normal_and_depth (depth r + its depth).
/// 2. Lanes at or above the pair count, or with depth < −margin, are skipped; when
///    all are, the masks of slots 0 and 1 are cleared and nothing else is written.
/// 3. Contacts on the cylinder side line through R = rc·(n.x, n.z)/|(n.x, n.z)|:
///    heights s0, s1 = w·(sMin, sMax) + (1 − w)·s', with [sMin, sMax] the capsule
///    axis's height range clamped to ±hc, s' the height of the capsule axis point
///    nearest to the side line (clamped to that range), w = clamp((0.0225 − s2)·
///    45.248867, 0, 1) and s2 = (u·(ŷ × n))²/|ŷ × n|²; one contact when
///    |s0 − s1| < hc·1e-5.
/// 4. Where |n.y| > 0.70710677 the contacts are calibrate_cap_contacts instead.
/// 5. depth_k = r + (x_k·w)/(n·w), w = u × (n × u), x_k = point_k − p (r minus the
///    distance along n up to the plane through the capsule axis that contains
///    n × u); where |n·w| < 1e-7 slot 0 keeps the depth of step 1 and slot 1 does
///    not exist.
/// 6. normal R_B·n; offset_k = offset_b + R_B·point_k − depth_k·normal.
/// A pair count of 2^31 or more is an internal fault.
template <>
struct PairWideTest<shapes::CapsuleWide, shapes::CylinderWide> {
  static void test(const shapes::CapsuleWide& a, const shapes::CylinderWide& b, const PairTestContext& context,
                   convex_contact_manifold::Convex4ContactManifoldWide& manifold);
};

}  // namespace phys_collision::collision_tasks::traits

/*
 * Finds up to two contacts between capsules and cylinders, four pairs at a time, working in the
 * cylinder's frame, where its axis is y and its centre the origin. A bounded search gives the
 * closest points of capsule axis and cylinder, and from them the normal, pointing from cylinder to
 * capsule, and the depth. Where the axis touches the cylinder that offset has no usable direction,
 * so cap and side estimates replace it. Contacts are then placed on the cylinder's side line or
 * cap, and each gets its own depth before being turned back to world directions. Lanes beyond the
 * pair count are masked out throughout.
 */
#include "phys_collision/collision_tasks/capsule_cylinder_tester.hpp"

#include <cstdint>

#include "collision_tasks/tester_basics.hpp"
#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::capsule_cylinder_tester {

using namespace wide;
using tester_basics::ONE;
using tester_basics::ZERO;

namespace {

// Each step at least halves a lane's interval, which starts 2·half_length wide, so 12 steps leave
// at most half_length/2048.
constexpr std::size_t BISECTION_STEPS = 12;

/// Closest parameters of two segments with the facing-range clamps (segment A:
/// centre a, axis ua, half length ha; segment B likewise), as the capsule pair uses
/// them:  o = b − a, da = ua·o, db = ub·o, e = ua·ub,
///   ta = (da − db·e)/max(1 − e², 1e-15), tb = e·ta − db,
///   ta ∈ [clamp(da ∓ hb·|e|, ±ha)], tb ∈ [clamp(∓ha·|e| − db, ±hb)].
/// Returns the vector from B's point to A's point.
Vec3x4 segment_to_segment(const Vec3x4& a, const Vec3x4& ua, F32x4 ha, const Vec3x4& b, const Vec3x4& ub, F32x4 hb) {
  const Vec3x4 o = b - a;
  const F32x4 da = dot(ua, o);
  const F32x4 db = dot(ub, o);
  const F32x4 e = dot(ua, ub);
  const F32x4 abs_e = abs(e);
  // For parallel axes 1 − e² is 0. The floor avoids dividing by zero, and the range clamps below
  // then keep both parameters within the stretch where the segments face each other.
  const F32x4 ta = (da - db * e) / max(1.0f - e * e, F32x4::splat(1e-15f));
  const F32x4 tb = e * ta - db;
  const F32x4 ta_closest = common::clamp(ta, common::clamp(da - hb * abs_e, -ha, ha), common::clamp(da + hb * abs_e, -ha, ha));
  const F32x4 tb_closest =
      common::clamp(tb, common::clamp(-ha * abs_e - db, -hb, hb), common::clamp(ha * abs_e - db, -hb, hb));
  return ua * ta_closest - (o + ub * tb_closest);
}

/// Carries `point` along n onto the plane y = plane_y.
Vec3x4 carry_onto_cap(const Vec3x4& point, const Vec3x4& n, F32x4 plane_y) {
  // Needs n.y away from zero. Lanes with a flatter normal are computed too, but the caller's cap
  // mask discards them.
  const Vec3x4 moved = point - n * ((point.y - plane_y) / n.y);
  return {moved.x, plane_y, moved.z};
}

}  // namespace

// Clamps y to the height and pulls the point radially onto the radius. A point inside the cylinder
// comes back unchanged, so its offset is zero. On the axis radius / radial divides by zero, but
// the select takes ONE there.
Vec3x4 closest_point_on_cylinder(const Vec3x4& point, F32x4 half_height, F32x4 radius) {
  const F32x4 radial = sqrt(point.x * point.x + point.z * point.z);
  const F32x4 squeeze = select(radial > radius, radius / radial, ONE);
  return {point.x * squeeze, common::clamp(point.y, -half_height, half_height), point.z * squeeze};
}

// Searches for the axis parameter t in ±half_length whose point is nearest the cylinder, and
// returns the offset from the cylinder to that point. Lanes already set in `done` keep t = 0 and
// don't hold up the early exit.
Vec3x4 get_closest_offset_between_line_segment_and_cylinder(const Vec3x4& p, const Vec3x4& u, F32x4 half_length,
                                                            const shapes::CylinderWide& cylinder, M32x4 done) {
  F32x4 t{};
  F32x4 lower = -half_length;
  F32x4 upper = half_length;
  const F32x4 tolerance = half_length * 1e-7f;
  for (std::size_t step = 0; step < BISECTION_STEPS; ++step) {
    const Vec3x4 q = closest_point_on_cylinder(p + u * t, cylinder.half_height, cylinder.radius);
    // Projecting the cylinder's closest point back onto the axis shows on which side of t the
    // minimum lies; where the projection equals t, t is the minimum.
    const F32x4 projected = common::clamp(dot(u, q) - dot(u, p), lower, upper);
    done = done | (abs(projected - t) < tolerance);
    if (done.all()) break;
    const M32x4 up = ~done & (projected > t);
    const M32x4 down = ~done & ~(projected > t);
    // The projection is itself a valid bound, tighter than t. With half_length 1, t = 0 and
    // projected = 0.4, lower becomes 0.4 and the next t is 0.7.
    lower = select(up, projected, lower);
    upper = select(down, projected, upper);
    t = select(~done, (lower + upper) * 0.5f, t);
  }
  const Vec3x4 point = p + u * t;
  return point - closest_point_on_cylinder(point, cylinder.half_height, cylinder.radius);
}

// Compares pushing the axis out through the nearer cap with pushing it out sideways and keeps the
// shallower; a tie goes to the cap. The depths are for the bare axis, so the caller adds the
// capsule radius.
NormalAndDepth calibrate_normal_and_depth(const Vec3x4& p, const Vec3x4& u, F32x4 half_length,
                                          const shapes::CylinderWide& cylinder) {
  const F32x4& hc = cylinder.half_height;
  const F32x4 cap_depth = hc - (abs(p.y) - half_length * abs(u.y));
  const Vec3x4 cap_normal{ZERO, select(p.y > ZERO, ONE, -ONE), ZERO};

  const Vec3x4 up{ZERO, ONE, ZERO};
  const Vec3x4 between = segment_to_segment(p, u, half_length, Vec3x4{}, up, hc);
  // Crossing axes leave no direction between them, so x stands in as an arbitrary sideways normal.
  const Vec3x4 n = common::normalize_or(between, 1e-7f, Vec3x4{ONE, ZERO, ZERO});
  // Overlap along n: the cylinder's extent (disc plus half height) plus the segment's half extent,
  // less the centre's distance. An upright capsule at p = (0.4, 0, 0) in a cylinder of radius 0.5
  // gives 0.1.
  const F32x4 side_depth = cylinder.radius * sqrt(max(1.0f - n.y * n.y, ZERO)) + hc * abs(n.y) +
                           half_length * abs(dot(n, u)) - dot(n, p);
  const M32x4 side = side_depth < cap_depth;
  return {select(side, n, cap_normal), select(side, side_depth, cap_depth)};
}

// Carries both ends of the capsule axis along n onto the facing cap and clips the chord between
// them to the cap circle. `two` is false when the clipped ends practically coincide.
CapChord calibrate_cap_contacts(const Vec3x4& p, const Vec3x4& u, F32x4 half_length, const Vec3x4& n,
                                const shapes::CylinderWide& cylinder) {
  const F32x4 plane_y = select(n.y > ZERO, cylinder.half_height, -cylinder.half_height);
  const Vec3x4 half_axis = u * half_length;
  const Vec3x4 start = carry_onto_cap(p + half_axis, n, plane_y);
  const Vec3x4 end = carry_onto_cap(p - half_axis, n, plane_y);
  const Vec3x4 chord = end - start;

  // |start + σ·chord|² = rc² in (x, z): qa·σ² + qb·σ + qc = 0.
  const F32x4 qa = chord.x * chord.x + chord.z * chord.z;
  const F32x4 qb = 2.0f * (start.x * chord.x + start.z * chord.z);
  const F32x4 qc = start.x * start.x + start.z * start.z - cylinder.radius * cylinder.radius;
  // A chord that misses the circle has a negative discriminant. Taking the root as 0 makes both
  // parameters the chord's nearest point to the centre, giving one contact.
  const F32x4 root = sqrt(max(qb * qb - 4.0f * qa * qc, ZERO));
  // An axis parallel to n lands on a single point, so there is no chord to divide by and both
  // parameters stay 0.
  const M32x4 flat = qa < F32x4::splat(1e-12f);
  // For a chord from x = −1 to x = 1 through the centre and radius 0.5, qa = 4, qb = −4, qc = 0.75
  // and root = 2, so the parameters are 0.25 and 0.75 and the points x = ±0.5.
  const F32x4 s0 = select(flat, ZERO, common::clamp((-qb - root) / (2.0f * qa), ZERO, ONE));
  const F32x4 s1 = select(flat, ZERO, common::clamp((-qb + root) / (2.0f * qa), ZERO, ONE));
  const Vec3x4 p0 = start + chord * s0;
  const Vec3x4 p1 = start + chord * s1;
  return {{Vec3x4{p0.x, plane_y, p0.z}, Vec3x4{p1.x, plane_y, p1.z}}, s1 - s0 > F32x4::splat(1e-5f)};
}

}  // namespace phys_collision::collision_tasks::capsule_cylinder_tester

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using namespace capsule_cylinder_tester;

void PairWideTest<shapes::CapsuleWide, shapes::CylinderWide>::test(
    const shapes::CapsuleWide& a, const shapes::CylinderWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  common::require_pair_count_below(context.pair_count, std::uint64_t{1} << 31);
  const F32x4 zero{};
  const F32x4 one = F32x4::splat(1.0f);
  const F32x4& hl = a.half_height;
  const F32x4& r = a.radius;
  const F32x4& hc = b.half_height;
  const F32x4& rc = b.radius;
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion(context.orientation_b);
  const Vec3x4 p = rb.apply_transpose(-context.offset_b);
  const Vec3x4 u =
      common::Mat3x4::from_quaternion(common::conjugate_mul(context.orientation_b, context.orientation_a)).col1;
  const M32x4 done = ~common::lanes_below(context.pair_count);

  // Normal and depth from the closest points, or, where the axis touches the
  // cylinder, from the cap and side estimates.
  const Vec3x4 d = get_closest_offset_between_line_segment_and_cylinder(p, u, hl, b, done);
  const F32x4 distance = common::length(d);
  // Below this distance the offset is too short to give a reliable direction.
  const M32x4 degenerate = distance < F32x4::splat(1e-6f);
  Vec3x4 n = common::divide(d, distance);
  F32x4 depth = select(degenerate, r + 3.4028235e38f, r - distance);
  const M32x4 calibrate = degenerate & ~done;
  if (calibrate.any()) {
    const NormalAndDepth calibrated = calibrate_normal_and_depth(p, u, hl, b);
    n = select(calibrate, calibrated.normal, n);
    depth = select(calibrate, r + calibrated.depth, depth);
  }

  const M32x4 skipped = done | (depth < -context.speculative_margin);
  if (skipped.all()) {
    manifold.contact_exists[0] = M32x4();
    manifold.contact_exists[1] = M32x4();
    return;
  }

  // Contacts along the cylinder side line through the rim point R facing n.
  const F32x4 across = sqrt(n.x * n.x + n.z * n.z);
  // A vertical n makes `across` zero and these values meaningless; such lanes face a cap and have
  // their points replaced below.
  const F32x4 rim_x = rc * n.x / across;
  const F32x4 rim_z = rc * n.z / across;
  const F32x4 spread_y = hl * abs(u.y);
  const F32x4 s_min = common::clamp(p.y - spread_y, -hc, hc);
  const F32x4 s_max = common::clamp(p.y + spread_y, -hc, hc);
  const Vec3x4 rim_to_p = Vec3x4{rim_x, zero, rim_z} - p;
  // Parameter on the capsule's axis line nearest the vertical line through R; its height, limited
  // to the shared range, is the single-contact position.
  const F32x4 t_line = (dot(u, rim_to_p) - u.y * rim_to_p.y) / max(1.0f - u.y * u.y, F32x4::splat(1e-15f));
  const F32x4 s_near = common::clamp(p.y + u.y * t_line, s_min, s_max);
  const Vec3x4 up_cross_n{n.z, zero, -n.x};
  const F32x4 u_across = dot(u, up_cross_n);
  const F32x4 s2 = u_across * u_across / dot(up_cross_n, up_cross_n);
  // s2 is the squared sine of the axis's tilt out of the plane of n and y. Up to about 0.0004 the
  // weight is 1 and the contacts span the whole shared height; from 0.0225 it is 0 and both meet
  // at s_near. The blend between avoids a jump as the capsule turns.
  const F32x4 w = common::clamp((0.0225f - s2) * 45.248867f, zero, one);
  const F32x4 s0 = w * s_min + (1.0f - w) * s_near;
  const F32x4 s1 = w * s_max + (1.0f - w) * s_near;
  Vec3x4 points[2] = {Vec3x4{rim_x, s0, rim_z}, Vec3x4{rim_x, s1, rim_z}};
  M32x4 two = ~(abs(s0 - s1) < hc * 1e-5f);

  // Where n faces a cap, the capsule axis clipped to the cap circle instead.
  const M32x4 cap = ~skipped & (abs(n.y) > F32x4::splat(0.70710677f));
  if (cap.any()) {
    const CapChord chord = calibrate_cap_contacts(p, u, hl, n, b);
    points[0] = select(cap, chord.points[0], points[0]);
    points[1] = select(cap, chord.points[1], points[1]);
    two = (cap & chord.two) | (~cap & two);
  }

  // Depth of each point below the plane through the capsule axis spanned by u and
  // n × u (normal w = u × (n × u)), along n.
  const Vec3x4 w_axis = cross(u, cross(n, u));
  const F32x4 n_w = dot(n, w_axis);
  // With the axis along n there is no such plane and the division fails. Contact 0 then takes the
  // pair's depth and contact 1 is dropped.
  const M32x4 flat = abs(n_w) < F32x4::splat(1e-7f);
  const Vec3x4 normal = rb.apply(n);
  manifold.normal = normal;
  const F32x4 min_depth = -context.speculative_margin;
  for (std::size_t k = 0; k < 2; ++k) {
    const F32x4 plane_depth = r + dot(points[k] - p, w_axis) / n_w;
    const F32x4 depth_k = k == 0 ? select(flat, depth, plane_depth) : plane_depth;
    const M32x4 present = k == 0 ? ~skipped : ~skipped & two & ~flat;
    // The points lie on the cylinder; moving back by the depth along the normal puts the contact
    // on the capsule's side, relative to A's centre.
    manifold.offsets[k] = context.offset_b + rb.apply(points[k]) - normal * depth_k;
    manifold.depths[k] = depth_k;
    manifold.feature_ids[k] = {static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k),
                               static_cast<std::uint32_t>(k), static_cast<std::uint32_t>(k)};
    // A tilted capsule can have one end beyond the margin while the pair as a whole is within it,
    // so each contact is tested on its own.
    manifold.contact_exists[k] = present & (depth_k >= min_depth);
  }
}

}  // namespace phys_collision::collision_tasks::traits

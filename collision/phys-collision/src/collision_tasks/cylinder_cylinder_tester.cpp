#include "phys_collision/collision_tasks/cylinder_cylinder_tester.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "collision_tasks/tester_basics.hpp"
#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/tootbird.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using tester_basics::ONE;
using tester_basics::ZERO;

namespace {

/// cos 45°: a normal closer than this to a cylinder's axis faces its cap.
const F32x4 FACING = F32x4::splat(0.70710677f);

/// A point in cap coordinates.
struct Vec2x4 {
  F32x4 u, v;
};

Vec2x4 operator+(const Vec2x4& a, const Vec2x4& b) { return {a.u + b.u, a.v + b.v}; }
Vec2x4 operator-(const Vec2x4& a, const Vec2x4& b) { return {a.u - b.u, a.v - b.v}; }
Vec2x4 operator*(const Vec2x4& a, F32x4 s) { return {a.u * s, a.v * s}; }
F32x4 dot2(const Vec2x4& a, const Vec2x4& b) { return a.u * b.u + a.v * b.v; }
Vec2x4 select2(M32x4 m, const Vec2x4& a, const Vec2x4& b) { return {select(m, a.u, b.u), select(m, a.v, b.v)}; }

struct Roots {
  F32x4 lower, upper;
};

/// Roots σ− ≤ σ+ of |origin + σ·direction|² = radius²; a negative discriminant
/// counts as 0, and both roots are 0 when |direction|² < 1e-12.
Roots circle_roots(const Vec2x4& origin, const Vec2x4& direction, F32x4 radius) {
  const F32x4 qa = dot2(direction, direction);
  const F32x4 qb = 2.0f * dot2(origin, direction);
  const F32x4 qc = dot2(origin, origin) - radius * radius;
  const F32x4 root = sqrt(max(qb * qb - 4.0f * qa * qc, ZERO));
  const M32x4 flat = qa < F32x4::splat(1e-12f);
  return {select(flat, ZERO, (-qb - root) / (2.0f * qa)), select(flat, ZERO, (-qb + root) / (2.0f * qa))};
}

struct Plane {
  Vec3x4 point;
  Vec3x4 normal;
};

/// Moves x along n until it lies in the plane.
Vec3x4 carry(const Vec3x4& x, const Vec3x4& n, const Plane& plane) {
  return x - n * (dot(x - plane.point, plane.normal) / dot(n, plane.normal));
}

/// Everything in B's frame.
struct Geometry {
  Vec3x4 centre_a, axis_a, x_a, z_a;
  F32x4 half_a, radius_a, half_b, radius_b;
  /// Refined normal (from B towards A), witness on B's surface, depth.
  Vec3x4 n, witness;
  F32x4 depth;
  /// Alignments |n·uA| and |n.y|.
  F32x4 align_a, align_b;
  /// A's cap facing B (through kA, normal uA) and B's cap facing A (y = yB).
  Plane cap_a, cap_b;
  /// A's side line Pa + s·uA and side plane (through Pa, normal m).
  Plane side_a;

  /// Cap coordinates on A: components along xA and zA from A's facing cap centre.
  Vec2x4 on_cap_a(const Vec3x4& x) const {
    const Vec3x4 r = x - cap_a.point;
    return {dot(r, x_a), dot(r, z_a)};
  }
  Vec3x4 on_cap_b(const Vec2x4& p) const { return {p.u, cap_b.point.y, p.v}; }
};

/// Candidate contact points with their preliminary presence and reference plane.
struct Slots {
  std::array<Vec3x4, 4> points{};
  std::array<M32x4, 4> present{};
  Plane reference;
};

Slots select_slots(M32x4 m, const Slots& a, const Slots& b) {
  Slots out;
  for (std::size_t k = 0; k < 4; ++k) {
    out.points[k] = select(m, a.points[k], b.points[k]);
    out.present[k] = (m & a.present[k]) | (~m & b.present[k]);
  }
  out.reference = {select(m, a.reference.point, b.reference.point), select(m, a.reference.normal, b.reference.normal)};
  return out;
}

/// Both caps face each other. Nearly parallel caps (max alignment above 0.9999) get
/// four points on B's cap, otherwise the witness alone.
///   centre line: through c = kA carried onto B's cap, direction d = c/|c| (B's x axis
///     when |c| ≤ 1e-14), from rB·d to −rB·d, clipped to A's cap circle: S0, S1
///   radical chord: through R = x_r·d, x_r = clamp((D + (rB² − rA²)/D)/2, 0, D), along
///     q = (d.z, −d.x), clipped to both circles: C0, C1
///   one of them, picked by where W lies from R (along ±d, then ∓q), is blended towards
///     W by β = clamp((cA − 0.9999)·20000, 0, 1)·clamp((cB − 0.9999)·20000, 0, 1).
Slots cap_against_cap(const Geometry& g) {
  const Vec3x4 c = carry(g.cap_a.point, g.n, g.cap_b);
  const F32x4 distance = sqrt(c.x * c.x + c.z * c.z);
  const M32x4 off_axis = distance > F32x4::splat(1e-14f);
  const Vec2x4 d{select(off_axis, c.x / distance, ONE), select(off_axis, c.z / distance, ZERO)};
  const Vec2x4 q{d.v, -d.u};

  const Vec2x4 e0 = d * g.radius_b;
  const Vec2x4 e1 = d * -g.radius_b;
  const Vec2x4 e0_on_a = g.on_cap_a(carry(g.on_cap_b(e0), g.n, g.cap_a));
  const Vec2x4 e1_on_a = g.on_cap_a(carry(g.on_cap_b(e1), g.n, g.cap_a));
  const Roots centre_line = circle_roots(e0_on_a, e1_on_a - e0_on_a, g.radius_a);
  const F32x4 sigma0 = max(centre_line.lower, ZERO);
  const F32x4 sigma1 = min(centre_line.upper, ONE);

  const F32x4 ra2 = g.radius_a * g.radius_a;
  const F32x4 rb2 = g.radius_b * g.radius_b;
  const F32x4 x_r =
      select(distance == ZERO, ZERO, common::clamp((distance + (rb2 - ra2) / distance) * 0.5f, ZERO, distance));
  const Vec2x4 r = d * x_r;
  const Roots on_b = circle_roots(r, q, g.radius_b);
  const Vec2x4 r_on_a = g.on_cap_a(carry(g.on_cap_b(r), g.n, g.cap_a));
  const Vec2x4 rq_on_a = g.on_cap_a(carry(g.on_cap_b(r + q), g.n, g.cap_a));
  const Roots on_a = circle_roots(r_on_a, rq_on_a - r_on_a, g.radius_a);
  const F32x4 tau_lo = max(on_a.lower, on_b.lower);
  const F32x4 tau_hi = min(on_a.upper, on_b.upper);

  std::array<Vec2x4, 4> points{e0 + (e1 - e0) * sigma0, e0 + (e1 - e0) * sigma1, r + q * tau_lo, r + q * tau_hi};

  const F32x4 beta = common::clamp((g.align_a - 0.9999f) * 20000.0f, ZERO, ONE) *
                     common::clamp((g.align_b - 0.9999f) * 20000.0f, ZERO, ONE);
  const Vec2x4 w{g.witness.x, g.witness.z};
  const F32x4 ed = dot2(d, w - r);
  const F32x4 eq = dot2(q, w - r);
  const M32x4 along_d = abs(ed) > abs(eq);
  const std::array<M32x4, 4> blended{along_d & (ed > ZERO), along_d & ~(ed > ZERO), ~along_d & (eq < ZERO),
                                     ~along_d & ~(eq < ZERO)};
  for (std::size_t k = 0; k < 4; ++k) points[k] = select2(blended[k], w + (points[k] - w) * beta, points[k]);

  const M32x4 parallel = max(g.align_a, g.align_b) > F32x4::splat(0.9999f);
  const M32x4 spread = sigma1 > sigma0;
  Slots slots;
  slots.points[0] = select(parallel, g.on_cap_b(points[0]), g.on_cap_b(w));
  for (std::size_t k = 1; k < 4; ++k) slots.points[k] = g.on_cap_b(points[k]);
  slots.present = {M32x4::all_true(), parallel & spread, parallel & spread, parallel & spread & (tau_hi > tau_lo)};
  slots.reference = g.cap_a;
  return slots;
}

/// One cap faces the other cylinder's side: that side line clipped to the cap circle.
///   A's cap: B's side line (W.x, y, W.z) carried onto A's cap, y ∈ [clamp(σ−, ±hB), min(σ+, hB)]
///   B's cap: A's side line Pa + s·uA carried onto B's cap, s ∈ [clamp(σ−, ±hA), min(σ+, hA)]
Slots cap_against_side(const Geometry& g, M32x4 a_cap) {
  const Vec2x4 b_line0 = g.on_cap_a(carry(Vec3x4{g.witness.x, ZERO, g.witness.z}, g.n, g.cap_a));
  const Vec2x4 b_line1 = g.on_cap_a(carry(Vec3x4{g.witness.x, ONE, g.witness.z}, g.n, g.cap_a));
  const Roots on_a = circle_roots(b_line0, b_line1 - b_line0, g.radius_a);
  const F32x4 lower_a = common::clamp(on_a.lower, -g.half_b, g.half_b);
  const F32x4 upper_a = min(on_a.upper, g.half_b);

  const Vec3x4& pa = g.side_a.point;
  const Vec3x4 a_line0 = carry(pa, g.n, g.cap_b);
  const Vec3x4 a_line1 = carry(pa + g.axis_a, g.n, g.cap_b);
  const Roots on_b = circle_roots({a_line0.x, a_line0.z}, {a_line1.x - a_line0.x, a_line1.z - a_line0.z}, g.radius_b);
  const F32x4 lower_b = common::clamp(on_b.lower, -g.half_a, g.half_a);
  const F32x4 upper_b = min(on_b.upper, g.half_a);
  const auto on_b_cap = [&](F32x4 s) {
    const Vec3x4 x = carry(pa + g.axis_a * s, g.n, g.cap_b);
    return Vec3x4{x.x, g.cap_b.point.y, x.z};
  };

  Slots slots;
  slots.points[0] = select(a_cap, Vec3x4{g.witness.x, lower_a, g.witness.z}, on_b_cap(lower_b));
  slots.points[1] = select(a_cap, Vec3x4{g.witness.x, upper_a, g.witness.z}, on_b_cap(upper_b));
  slots.present[0] = M32x4::all_true();
  slots.present[1] = select(a_cap, upper_a, upper_b) > select(a_cap, lower_a, lower_b);
  slots.reference = {select(a_cap, g.cap_a.point, g.side_a.point), select(a_cap, g.cap_a.normal, g.side_a.normal)};
  return slots;
}

/// Sides against each other: two heights on B's side line through W, the height of A's
/// side line nearest to B's axis spread over A's height range [ylo, yhi] by
/// λ = clamp((0.0225 − s2)·45.248867, 0, 1), s2 = (uA·(ŷ × n))²/|ŷ × n|².
Slots side_against_side(const Geometry& g) {
  const Vec3x4& pa = g.side_a.point;
  const Vec3x4& ua = g.axis_a;
  const F32x4 reach = g.half_a * abs(ua.y);
  const F32x4 y_lo = common::clamp(pa.y - reach, -g.half_b, g.half_b);
  const F32x4 y_hi = common::clamp(pa.y + reach, -g.half_b, g.half_b);
  const F32x4 y_near = pa.y - ua.y * (pa.x * ua.x + pa.z * ua.z) / max(1.0f - ua.y * ua.y, F32x4::splat(1e-15f));
  const F32x4 y_star = max(min(y_near, y_hi), y_lo);
  const Vec3x4 up_cross_n{g.n.z, ZERO, -g.n.x};
  const F32x4 ua_across = dot(ua, up_cross_n);
  const F32x4 s2 = ua_across * ua_across / dot(up_cross_n, up_cross_n);
  const F32x4 lambda = common::clamp((0.0225f - s2) * 45.248867f, ZERO, ONE);
  const F32x4 h0 = (1.0f - lambda) * y_star + lambda * y_lo;
  const F32x4 h1 = (1.0f - lambda) * y_star + lambda * y_hi;

  Slots slots;
  slots.points[0] = Vec3x4{g.witness.x, h0, g.witness.z};
  slots.points[1] = Vec3x4{g.witness.x, h1, g.witness.z};
  slots.present[0] = M32x4::all_true();
  slots.present[1] = h1 > h0;
  slots.reference = g.side_a;
  return slots;
}

Geometry geometry(const shapes::CylinderWide& a, const shapes::CylinderWide& b, const Vec3x4& centre_a,
                  const common::Mat3x4& rotation_a, const tootbird::TootbirdResult& refined) {
  Geometry g;
  g.centre_a = centre_a;
  g.axis_a = rotation_a.col1;
  g.x_a = rotation_a.col0;
  g.z_a = rotation_a.col2;
  g.half_a = a.half_height;
  g.radius_a = a.radius;
  g.half_b = b.half_height;
  g.radius_b = b.radius;
  g.n = refined.normal;
  g.witness = refined.witness_on_a;
  g.depth = refined.depth;
  const F32x4 n_ua = dot(g.n, g.axis_a);
  g.align_a = abs(n_ua);
  g.align_b = abs(g.n.y);

  const Vec3x4 half_axis = g.axis_a * g.half_a;
  g.cap_a = {select(n_ua > ZERO, centre_a - half_axis, centre_a + half_axis), g.axis_a};
  const F32x4 y_b = select(g.n.y >= ZERO, b.half_height, -b.half_height);
  g.cap_b = {Vec3x4{ZERO, y_b, ZERO}, Vec3x4{ZERO, ONE, ZERO}};

  const Vec3x4 back = g.witness - g.n * g.depth;
  const Vec3x4 pa = back - g.axis_a * dot(g.axis_a, back - centre_a);
  const F32x4 nx = dot(g.x_a, g.n);
  const F32x4 nz = dot(g.z_a, g.n);
  g.side_a = {pa, common::divide(g.x_a * nx + g.z_a * nz, sqrt(nx * nx + nz * nz))};
  return g;
}

/// The depth search of the four pairs in B's frame: A's centre and rotation there, the
/// initial normal and the settings (see the header).
struct CylinderPairSearch {
  common::Mat3x4 rb;
  Vec3x4 centre_a;
  common::Mat3x4 rotation_a;
  Vec3x4 initial;
  tootbird::TootbirdConfig config;
};

CylinderPairSearch cylinder_pair_search(const shapes::CylinderWide& a, const shapes::CylinderWide& b,
                                        const PairTestContext& context) {
  common::require_pair_count_below(context.pair_count, std::uint64_t{1} << 31);
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion(context.orientation_b);
  const Vec3x4 centre_a = rb.apply_transpose(-context.offset_b);
  const common::Mat3x4 rotation_a =
      common::Mat3x4::from_quaternion(common::conjugate_mul(context.orientation_b, context.orientation_a));
  const M32x4 lanes = common::lanes_below(context.pair_count);
  const F32x4 scale = min(max(a.half_height, a.radius), max(b.half_height, b.radius));
  return {rb, centre_a, rotation_a, common::normalize_or(centre_a, 1e-10f, Vec3x4{ZERO, ONE, ZERO}),
          tootbird::TootbirdConfig{std::nullopt, ~lanes, -context.speculative_margin, scale * 1e-6f, 25, nullptr,
                                   false}};
}

}  // namespace

M32x4 PairWideTest<shapes::CylinderWide, shapes::CylinderWide>::parted_at_start(const shapes::CylinderWide& a,
                                                                                const shapes::CylinderWide& b,
                                                                                const PairTestContext& context) {
  const CylinderPairSearch search = cylinder_pair_search(a, b, context);
  return tootbird::parted_at_first_query(
      b, a, tootbird::RelativePose<common::Mat3x4>{search.centre_a, search.rotation_a}, search.initial,
      search.config);
}

void PairWideTest<shapes::CylinderWide, shapes::CylinderWide>::test(
    const shapes::CylinderWide& a, const shapes::CylinderWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const CylinderPairSearch search = cylinder_pair_search(a, b, context);
  const common::Mat3x4& rb = search.rb;
  const Vec3x4& centre_a = search.centre_a;
  const common::Mat3x4& rotation_a = search.rotation_a;
  const M32x4 lanes = ~search.config.done_lanes;
  const F32x4 min_depth = search.config.minimum_depth;
  const tootbird::TootbirdResult refined = tootbird::find_minimum_depth(
      b, a, tootbird::RelativePose<common::Mat3x4>{centre_a, rotation_a}, search.initial, search.config);

  const M32x4 skipped = ~lanes | (refined.depth <= min_depth);
  if (skipped.all()) return;

  const Geometry g = geometry(a, b, centre_a, rotation_a, refined);
  const M32x4 a_faces = g.align_a > FACING;
  const M32x4 b_faces = g.align_b > FACING;
  const Slots slots = select_slots(a_faces & b_faces, cap_against_cap(g),
                                   select_slots(a_faces ^ b_faces, cap_against_side(g, a_faces), side_against_side(g)));

  const Vec3x4 normal = rb.apply(g.n);
  manifold.normal = normal;
  const F32x4 along_n = dot(g.n, slots.reference.normal);
  for (std::size_t k = 0; k < 4; ++k) {
    const F32x4 depth = dot(slots.points[k] - slots.reference.point, slots.reference.normal) / along_n;
    manifold.offsets[k] = rb.apply(slots.points[k] - centre_a) - normal * depth;
    manifold.depths[k] = depth;
    const auto id = static_cast<std::uint32_t>(k);
    manifold.feature_ids[k] = {id, id, id, id};
    manifold.contact_exists[k] = ~skipped & slots.present[k] & (depth >= min_depth);
  }
}

}  // namespace phys_collision::collision_tasks::traits

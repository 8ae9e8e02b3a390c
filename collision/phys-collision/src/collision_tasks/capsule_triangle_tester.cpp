#include "phys_collision/collision_tasks/capsule_triangle_tester.hpp"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "collision_tasks/in_task/contact_slot.hpp"
#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/triangle_lanes.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using common::clamp;
using convex_contact_manifold::Convex4ContactManifoldWide;

namespace {

/// One edge tested as a separating axis.
struct EdgeAxis {
  Vec3x4 start;
  Vec3x4 direction;  // û
  F32x4 lo, hi;      // the capsule's projection on the edge, parameters in [0, L]
  F32x4 ta, tb;      // closest points: along the capsule axis and along the edge
  Vec3x4 axis;       // u, unit
  F32x4 depth;       // δe
};

EdgeAxis edge_axis(const Vec3x4& p, const Vec3x4& e, const Vec3x4& q, const Vec3x4& d, F32x4 h,
                   const std::array<Vec3x4, 3>& vertices) {
  const F32x4 zero{};
  const F32x4 length = common::length(e);
  const Vec3x4 u_hat = common::divide(e, length);
  const F32x4 k = dot(d, u_hat);
  const Vec3x4 to_start = p - q;
  const F32x4 y0 = dot(to_start, d);
  const F32x4 v = dot(to_start, u_hat);
  const F32x4 reach = h * abs(k);
  const F32x4 lo = clamp(-reach - v, zero, length);
  const F32x4 hi = clamp(reach - v, zero, length);

  const F32x4 t_star = (y0 - v * k) / max(1.0f - k * k, F32x4::splat(1.1920929e-7f));
  const F32x4 q0 = clamp(y0, -h, h);
  const F32x4 q1 = clamp(y0 + length * k, -h, h);
  const F32x4 ta = clamp(t_star, min(q0, q1), max(q0, q1));
  const F32x4 tb = clamp(k * t_star - v, lo, hi);

  const Vec3x4 w = (q + d * ta) - (p + u_hat * tb);
  Vec3x4 crossing = cross(e, d);
  crossing = select(dot(q, crossing) < zero, -crossing, crossing);
  const Vec3x4 raw = select(common::length_squared(w) < F32x4::splat(1e-13f), crossing, w);
  const Vec3x4 axis = common::divide(raw, common::length(raw));
  const F32x4 extent = max(max(dot(vertices[0], axis), dot(vertices[1], axis)), dot(vertices[2], axis));
  return {p, u_hat, lo, hi, ta, tb, axis, extent - dot(q, axis) + h * abs(dot(d, axis))};
}

/// The lanes of `mask` take `from`.
void take(EdgeAxis& into, M32x4 mask, const EdgeAxis& from) {
  into.start = select(mask, from.start, into.start);
  into.direction = select(mask, from.direction, into.direction);
  into.lo = select(mask, from.lo, into.lo);
  into.hi = select(mask, from.hi, into.hi);
  into.ta = select(mask, from.ta, into.ta);
  into.tb = select(mask, from.tb, into.tb);
  into.axis = select(mask, from.axis, into.axis);
  into.depth = select(mask, from.depth, into.depth);
}

/// Parameter bounds of the capsule axis Q + D·t inside the triangle's prism along
/// `toward` (the front normal m, or a height field's up axis), each side pushed out
/// by `slack` (a distance).
struct PrismClip {
  F32x4 upper;  // U = min(upper bounds, h)
  F32x4 lower;  // W = max(lower bounds, −h)
};

PrismClip clip_to_prism(const Vec3x4& q, const Vec3x4& d, F32x4 h, const Vec3x4& toward,
                        const std::array<Vec3x4, 3>& vertices, F32x4 slack) {
  PrismClip clip{h, -h};
  const F32x4 zero{};
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec3x4& p = vertices[i];
    // Outward normal of the side through the edge: a point x is inside when
    // X·(x − p) ≤ slack·|X|.
    const Vec3x4 x = cross(toward, vertices[(i + 1) % 3] - p);
    const F32x4 sigma = dot(d, x);
    const F32x4 rho = dot(q - p, x) - slack * common::length(x);
    // Where ρ + σ·t = 0. A zero σ counts as negative: the whole axis is then inside
    // (ρ ≤ 0) or outside (ρ > 0) this side.
    const M32x4 rising = sigma > zero;
    const F32x4 sign = select(rising, F32x4::splat(1.0f), F32x4::splat(-1.0f));
    const F32x4 crossing = -rho * sign / max(abs(sigma), F32x4::splat(1e-15f));
    clip.upper = select(rising, min(clip.upper, crossing), clip.upper);
    clip.lower = select(rising, clip.lower, max(clip.lower, crossing));
  }
  return clip;
}

/// x − m·(m·x): the point moved along m onto the plane through the origin.
Vec3x4 onto_plane(const Vec3x4& x, const Vec3x4& m) { return x - m * dot(m, x); }

template <class Triangle, bool HeightField>
void capsule_triangle(const shapes::CapsuleWide& capsule, const Triangle& triangle, const PairTestContext& context,
                      Convex4ContactManifoldWide& manifold) {
  const F32x4 zero{};
  const F32x4 h = capsule.half_height;
  const F32x4 r = capsule.radius;
  const F32x4 margin = context.speculative_margin;
  const M32x4 usable = triangle_lanes::usable_triangles(triangle.a, triangle.b, triangle.c);

  const common::Mat3x4 rotation_b = common::Mat3x4::from_quaternion(context.orientation_b);
  const common::Mat3x4 rotation_a = common::Mat3x4::from_quaternion(context.orientation_a);
  const Vec3x4 g = (triangle.a + triangle.b + triangle.c) * (1.0f / 3.0f);
  const std::array<Vec3x4, 3> vertices{triangle.a - g, triangle.b - g, triangle.c - g};
  const Vec3x4 q = -rotation_b.apply_transpose(context.offset_b) - g;
  const Vec3x4 d = rotation_b.apply_transpose(rotation_a.col1);
  const Vec3x4 raw_m = cross(triangle.c - triangle.a, triangle.b - triangle.a);
  const Vec3x4 m = common::divide(raw_m, common::length(raw_m));
  const F32x4 s = dot(q, m);
  // Height field: over the triangle's footprint, its prism along the field's up axis
  // (local y); over a hill-top vertex a centre is in no prism along the normals.
  const Vec3x4 up{zero, F32x4::splat(1.0f), zero};
  const M32x4 inside = triangle_lanes::inside_prism(q, vertices[0], vertices[1], vertices[2], HeightField ? up : m);
  const M32x4 sunk = HeightField ? usable & inside & (s <= F32x4::splat(triangle_lanes::SURFACE_TOLERANCE))
                                 : M32x4{};

  // Face axis.
  const F32x4 face_depth = h * abs(dot(d, m)) - s;
  M32x4 active = usable & (r + face_depth >= -margin);
  if constexpr (HeightField) {
    active = active & common::lanes_below(context.pair_count) &
             (inside | (s > F32x4::splat(triangle_lanes::SURFACE_TOLERANCE)));
  }
  if (!(active | sunk).any()) {
    manifold.contact_exists[0] = M32x4{};
    manifold.contact_exists[1] = M32x4{};
    return;
  }

  // Edge axes a→b, a→c, b→c; the first smallest depth wins.
  EdgeAxis edge = edge_axis(vertices[0], vertices[1] - vertices[0], q, d, h, vertices);
  for (const auto& [from, to] : {std::pair{0, 2}, std::pair{1, 2}}) {
    const EdgeAxis next = edge_axis(vertices[from], vertices[to] - vertices[from], q, d, h, vertices);
    take(edge, next.depth < edge.depth, next);
  }
  // A height field is one surface whose triangles' edges are inner edges: its
  // contacts keep the face normal.
  const M32x4 on_edge = HeightField ? M32x4{} : face_depth > edge.depth;
  const Vec3x4 nu = select(on_edge, edge.axis, m);
  const F32x4 depth = select(on_edge, edge.depth, face_depth);
  const F32x4 nu_m = dot(nu, m);
  if constexpr (!HeightField) {
    active = active & (nu_m > F32x4::splat(-0.01f));
    if (!active.any()) {
      manifold.contact_exists[0] = M32x4{};
      manifold.contact_exists[1] = M32x4{};
      return;
    }
  }

  // Edge contacts: the closest point, spread along the overlap when the capsule axis
  // lies in the plane through the edge and ν.
  const Vec3x4 side = cross(nu, edge.direction);
  const F32x4 side_sq = common::length_squared(side);
  const F32x4 along = dot(d, side);
  const F32x4 x = select(side_sq < F32x4::splat(1e-10f), zero, along * along / side_sq);
  const F32x4 beta = clamp((0.0025f - x) * 416.666656f, zero, F32x4::splat(1.0f));
  const F32x4 edge_t0 = edge.tb + beta * (edge.lo - edge.tb);
  const F32x4 edge_t1 = edge.tb + beta * (edge.hi - edge.tb);
  const M32x4 edge_pair = on_edge & (edge_t1 > edge_t0);

  // Face contacts: the axis clipped to the prism, projected onto the plane. On a
  // height field the prisms are the triangles' footprints, which tile the ground: a
  // point of the axis over a shared edge belongs to both sides, within the rounding
  // of the centred coordinates, ε·(|o| + |g| + h) with a few ulps to spare. (Along the
  // normals the prisms of two triangles meeting at an angle part along the edge by
  // s·tan θ, and an axis running over the edge fell between them.)
  const F32x4 slack = HeightField ? F32x4::splat(8.0f * 1.1920929e-7f) *
                                        (common::length(context.offset_b) + common::length(g) + h)
                                  : zero;
  const PrismClip clip = clip_to_prism(q, d, h, HeightField ? up : m, vertices, slack);
  const F32x4 t_hi = max(clip.upper, -h);
  const F32x4 t_lo = min(clip.lower, h);
  const Vec3x4 face_p0 = onto_plane(q + d * t_lo, m);
  const Vec3x4 face_p1 = onto_plane(q + d * t_hi, m);
  // On a height field only the part of the axis over the triangle counts: beyond it
  // the neighbouring triangles hold the capsule, and this one's plane is not the
  // ground there.
  const M32x4 over_triangle = HeightField ? clip.upper >= clip.lower : M32x4::all_true();
  const M32x4 face_lanes = ~on_edge & (s >= zero) & over_triangle;
  const M32x4 far_is_hi = abs(t_hi - edge.ta) > abs(t_lo - edge.ta);
  const F32x4 far_t = select(far_is_hi, t_hi, t_lo);
  const Vec3x4 far_end = q + d * far_t;
  const M32x4 edge_gains = on_edge & ~edge_pair & (clip.upper >= clip.lower) & (dot(far_end, m) > zero);

  const Vec3x4 p0 = select(on_edge, edge.start + edge.direction * edge_t0, face_p0);
  const Vec3x4 p1 = select(edge_pair, edge.start + edge.direction * edge_t1,
                           select(edge_gains, onto_plane(far_end, m), face_p1));
  const M32x4 has_one = on_edge | face_lanes;
  const M32x4 has_two = edge_pair | edge_gains | face_lanes;

  // Depth: r minus the distance from the axis along ν. With ω = D × (D × ν) and
  // d = ω·ν, depth = r + ω·(p − Q)/d.
  const Vec3x4 omega = cross(d, cross(d, nu));
  const F32x4 omega_nu = dot(omega, nu);
  const M32x4 along_axis = abs(omega_nu) < F32x4::splat(1e-7f);
  const F32x4 depth0 = select(along_axis, r + depth, r + dot(omega, p0 - q) / omega_nu);
  const F32x4 depth1 = r + dot(omega, p1 - q) / omega_nu;

  convex_contact_manifold::U32x4 id0{};
  convex_contact_manifold::U32x4 id1{};
  const M32x4 swapped = dot(d, p0) > dot(d, p1);
  const M32x4 face_normal = nu_m >= F32x4::splat(0.999998987f);
  for (std::size_t lane = 0; lane < 4; ++lane) {
    id0[lane] = (swapped.lane(lane) ? 1u : 0u) | (face_normal.lane(lane) ? 0x8000u : 0u);
    id1[lane] = swapped.lane(lane) ? 0u : 1u;
  }

  in_task::write_slot(manifold, 0, rotation_b.apply(p0 - q), depth0, id0, active & has_one & (depth0 > -margin));
  in_task::write_slot(manifold, 1, rotation_b.apply(p1 - q), depth1, id1,
                      active & has_two & ~along_axis & (depth1 > -margin));
  manifold.normal = rotation_b.apply(nu);

  if constexpr (HeightField) {
    if (!sunk.any()) return;
    // Below the surface is solid ground: a sunk capsule is pushed up along m by the
    // depth of its lowest point, r + h·|D·m| − s, from the plane point under its centre.
    const F32x4 sunk_depth = r + face_depth;
    const Vec3x4 point = rotation_b.apply(m * (-s));
    const convex_contact_manifold::U32x4 sunk_id = in_task::feature(triangle_lanes::SUNK_FEATURE_ID);
    for (std::size_t slot = 0; slot < 2; ++slot) {
      manifold.offsets[slot] = select(sunk, point, manifold.offsets[slot]);
      manifold.depths[slot] = select(sunk, sunk_depth, manifold.depths[slot]);
    }
    for (std::size_t lane = 0; lane < 4; ++lane) {
      if (sunk.lane(lane)) manifold.feature_ids[0][lane] = sunk_id[lane];
    }
    manifold.contact_exists[0] = manifold.contact_exists[0] | sunk;
    manifold.contact_exists[1] = manifold.contact_exists[1] & ~sunk;
    manifold.normal = select(sunk, rotation_b.apply(m), manifold.normal);
  }
}

}  // namespace

void PairWideTest<shapes::CapsuleWide, shapes::TriangleWide>::test(const shapes::CapsuleWide& a,
                                                                   const shapes::TriangleWide& b,
                                                                   const PairTestContext& context,
                                                                   Convex4ContactManifoldWide& manifold) {
  capsule_triangle<shapes::TriangleWide, false>(a, b, context, manifold);
}

void PairWideTest<shapes::CapsuleWide, shapes::HFieldTriangleWide>::test(const shapes::CapsuleWide& a,
                                                                         const shapes::HFieldTriangleWide& b,
                                                                         const PairTestContext& context,
                                                                         Convex4ContactManifoldWide& manifold) {
  capsule_triangle<shapes::HFieldTriangleWide, true>(a, b, context, manifold);
}

}  // namespace phys_collision::collision_tasks::traits

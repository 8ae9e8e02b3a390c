#include "phys_collision/collision_tasks/triangle_cylinder_tester.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "collision_tasks/in_task/contact_slot.hpp"
#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/candidates.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/interior_points.hpp"
#include "phys_collision/collision_tasks/tootbird.hpp"
#include "phys_collision/collision_tasks/tootbird_support.hpp"
#include "phys_collision/collision_tasks/triangle_lanes.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using common::clamp;
using convex_contact_manifold::Convex4ContactManifoldWide;
using convex_contact_manifold::U32x4;
using manifold_candidate_helper::CandidateWide;

namespace {

using CapCandidates = manifold_candidate_helper::Candidates<10>;

/// (a × b) seen from above: a.x·b.z − a.z·b.x.
F32x4 cross_plan(const Vec3x4& a, const Vec3x4& b) { return a.x * b.z - a.z * b.x; }

/// `mask ? if_set : if_clear` per lane.
M32x4 select_mask(M32x4 mask, M32x4 if_set, M32x4 if_clear) { return (mask & if_set) | (~mask & if_clear); }

/// The horizontal part (x, 0, z).
Vec3x4 plan(const Vec3x4& v) { return {v.x, F32x4{}, v.z}; }

/// The triangle in the cylinder's frame.
struct TriangleFrame {
  std::array<Vec3x4, 3> vertices;  // a, b, c
  std::array<Vec3x4, 3> edges;     // a→b, b→c, c→a
  std::array<Vec3x4, 3> outward;   // unit in-plane edge normals, pointing out of the triangle
  Vec3x4 g;
  Vec3x4 m;
  Vec3x4 u1, u2;  // the plane basis of the candidates: unit(a→b) and u1 × m
};

/// Inside all three edges: outward_i·(p − start_i) ≤ 0.
M32x4 inside(const TriangleFrame& t, const Vec3x4& p) {
  M32x4 in = M32x4::all_true();
  for (std::size_t i = 0; i < 3; ++i) in = in & (dot(t.outward[i], p - t.vertices[i]) <= F32x4{});
  return in;
}

/// x moved along ν onto the triangle's plane.
Vec3x4 along_onto_plane(const TriangleFrame& t, const Vec3x4& x, const Vec3x4& nu) {
  return x + nu * (dot(t.m, t.g - x) / dot(t.m, nu));
}

CandidateWide in_plane(const TriangleFrame& t, const Vec3x4& p, const U32x4& id) {
  const Vec3x4 from_g = p - t.g;
  return {dot(from_g, t.u1), dot(from_g, t.u2), id};
}

struct CapContacts {
  std::array<Vec3x4, 4> points;
  std::array<F32x4, 4> depths;
  std::array<U32x4, 4> ids;
  std::array<M32x4, 4> exists;
};

CapContacts cap_contacts(const TriangleFrame& t, const shapes::CylinderWide& cylinder, const Vec3x4& nu,
                         const Vec3x4& extreme, M32x4 lanes, std::size_t pair_count, F32x4 min_depth) {
  const F32x4 zero{};
  const F32x4 one = F32x4::splat(1.0f);
  const F32x4 h = cylinder.half_height;
  const F32x4 r = cylinder.radius;
  const F32x4 side = select(nu.y > zero, one, -one);
  const F32x4 cap_y = side * h;

  CapCandidates candidates;
  candidates.clear();
  // The triangle seen along ν in the cap's plane: parameters along an edge stay the
  // same, so the circle's crossings give the points on the triangle's own edges.
  std::array<Vec3x4, 3> on_cap;
  for (std::size_t i = 0; i < 3; ++i) {
    on_cap[i] = t.vertices[i] + nu * ((cap_y - t.vertices[i].y) / nu.y);
  }
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec3x4 s = plan(on_cap[i]);
    const Vec3x4 e = plan(on_cap[(i + 1) % 3] - on_cap[i]);
    const F32x4 qa = max(dot(e, e), F32x4::splat(2e-38f));
    const F32x4 qb = dot(s, e);
    const F32x4 qc = dot(s, s) - r * r;
    const F32x4 disc = qb * qb - qa * qc;
    const F32x4 root = sqrt(max(disc, zero));
    const F32x4 raw_minus = (-qb - root) / qa;
    const F32x4 t_minus = clamp(raw_minus, zero, one);
    const F32x4 t_plus = clamp((-qb + root) / qa, zero, one);
    // The chord must reach the edge: a circle met only beyond the edge's end gives nothing.
    const M32x4 meets = lanes & (disc >= zero) & (raw_minus <= one);
    const std::uint32_t index = static_cast<std::uint32_t>(i);
    candidates.add(in_plane(t, t.vertices[i] + t.edges[i] * t_minus, in_task::feature(index)),
                   meets & (t_minus > zero) & (t_plus > t_minus), pair_count);
    candidates.add(in_plane(t, t.vertices[i] + t.edges[i] * t_plus, in_task::feature(4 + index)),
                   meets & (t_plus > zero), pair_count);
  }

  const M32x4 facing = abs(dot(nu, t.m)) >= F32x4::splat(0.2f);
  const manifold_candidate_helper::CapPointsWide cap_points =
      manifold_candidate_helper::generate_interior_points(cylinder, nu, extreme);
  for (std::size_t k = 0; k < 4; ++k) {
    const Vec3x4 moved = along_onto_plane(t, Vec3x4{cap_points.x[k], cap_y, cap_points.z[k]}, nu);
    candidates.add(in_plane(t, moved, in_task::feature(8 + static_cast<std::uint32_t>(k))),
                   lanes & facing & inside(t, moved), pair_count);
  }

  // Depth: how far behind the cap plane (outward normal (0, ±1, 0)) a point lies,
  // measured along ν.
  const Vec3x4 cap_normal{zero, side, zero};
  const manifold_candidate_helper::CandidatePlane plane{cap_normal, Vec3x4{zero, cap_y, zero} - t.g, t.u1, t.u2};
  const manifold_candidate_helper::DepthScan scan =
      candidates.calculate_depths_and_get_max_count(plane, -nu, pair_count, min_depth);
  CapContacts contacts;
  candidates.reduce_by_make_max_area(min_depth, max(h, r), contacts.exists, scan.scan_count, scan.counts);
  for (std::size_t slot = 0; slot < 4; ++slot) {
    const manifold_candidate_helper::CandidateEntry& entry = candidates.entries[slot];
    contacts.points[slot] = t.g + t.u1 * entry.x + t.u2 * entry.y;
    contacts.depths[slot] = entry.depth;
    contacts.ids[slot] = entry.feature_id;
    contacts.exists[slot] = contacts.exists[slot] & lanes;
  }
  return contacts;
}

struct SideContacts {
  Vec3x4 p0, p1;
  F32x4 t0, t1;
};

SideContacts side_contacts(const TriangleFrame& t, F32x4 h, const Vec3x4& q, const Vec3x4& nu) {
  const F32x4 zero{};
  const F32x4 one = F32x4::splat(1.0f);
  const Vec3x4 nu_h = plan(nu);

  // Edge-on: along the edge whose outward normal is most along ν.
  std::array<F32x4, 3> facing{};
  for (std::size_t i = 0; i < 3; ++i) facing[i] = dot(t.outward[i], nu);
  Vec3x4 s = t.vertices[0];
  Vec3x4 e = t.edges[0];
  F32x4 best = facing[0];
  for (std::size_t i = 1; i < 3; ++i) {
    const M32x4 better = facing[i] > best;
    best = select(better, facing[i], best);
    s = select(better, t.vertices[i], s);
    e = select(better, t.edges[i], e);
  }
  const F32x4 e_sq = dot(e, e);
  const F32x4 c = cross_plan(nu_h, e);
  const F32x4 x = c * c / (dot(nu_h, nu_h) * e_sq);
  const F32x4 w = clamp((x - 0.01f * 0.01f) / (0.02f * 0.02f - 0.01f * 0.01f), zero, one);
  const F32x4 t_mid = -dot(s - q, e) / e_sq;
  const F32x4 half = h * abs(e.y) / e_sq;
  const F32x4 t_cross = select(c * c < F32x4::splat(0.0001f), t_mid, -cross_plan(nu_h, s - q) / c);
  const F32x4 edge_t0 = clamp((1.0f - w) * (t_mid - half) + w * t_cross, zero, one);
  const F32x4 edge_t1 = clamp((1.0f - w) * (t_mid + half) + w * t_cross, zero, one);

  // Otherwise: the side line moved along ν onto the triangle and clipped to it.
  const Vec3x4 low = along_onto_plane(t, Vec3x4{q.x, -h, q.z}, nu);
  const Vec3x4 run = along_onto_plane(t, Vec3x4{q.x, h, q.z}, nu) - low;
  const F32x4 big = F32x4::splat(3.40282347e+38f);
  F32x4 lower = -big;
  F32x4 upper = big;
  for (std::size_t i = 0; i < 3; ++i) {
    const F32x4 start = dot(t.outward[i], low - t.vertices[i]);
    const F32x4 rate = dot(t.outward[i], run);
    const M32x4 rising = rate > zero;
    const F32x4 tiny = F32x4::splat(1e-30f);
    const F32x4 denominator = select(abs(rate) < tiny, select(rising, tiny, -tiny), rate);
    const F32x4 crossing = -start / denominator;
    upper = select(rising, min(upper, crossing), upper);
    lower = select(rising, lower, max(lower, crossing));
  }
  const F32x4 clip_t0 = clamp(lower, zero, one);
  const F32x4 clip_t1 = clamp(upper, zero, one);

  const M32x4 edge_on = abs(dot(nu, t.m)) < F32x4::splat(0.2f);
  return {select(edge_on, s + e * edge_t0, low + run * clip_t0), select(edge_on, s + e * edge_t1, low + run * clip_t1),
          select(edge_on, edge_t0, clip_t0), select(edge_on, edge_t1, clip_t1)};
}

template <class Triangle, bool HeightField>
void triangle_cylinder(const Triangle& triangle, const shapes::CylinderWide& cylinder, const PairTestContext& context,
                       Convex4ContactManifoldWide& manifold) {
  const F32x4 zero{};
  const F32x4 h = cylinder.half_height;
  const F32x4 r = cylinder.radius;
  const F32x4 min_depth = -context.speculative_margin;
  const std::size_t pair_count = context.pair_count;

  const common::Mat3x4 ra = common::Mat3x4::from_quaternion(context.orientation_a);
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion(context.orientation_b);
  const common::Mat3x4 relative = common::transpose_mul(rb, ra);
  const Vec3x4 offset_a = -rb.apply_transpose(context.offset_b);

  TriangleFrame t;
  t.vertices = {relative.apply(triangle.a) + offset_a, relative.apply(triangle.b) + offset_a,
                relative.apply(triangle.c) + offset_a};
  t.edges = {t.vertices[1] - t.vertices[0], t.vertices[2] - t.vertices[1], t.vertices[0] - t.vertices[2]};
  t.g = (t.vertices[0] + t.vertices[1] + t.vertices[2]) * (1.0f / 3.0f);
  const Vec3x4 raw_m = cross(t.edges[0], t.vertices[0] - t.vertices[2]);
  t.m = common::divide(raw_m, common::length(raw_m));
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec3x4 out = cross(t.m, t.edges[i]);
    t.outward[i] = common::divide(out, common::length(out));
  }
  t.u1 = common::divide(t.edges[0], common::length(t.edges[0]));
  t.u2 = cross(t.u1, t.m);

  const M32x4 usable = triangle_lanes::usable_triangles(triangle.a, triangle.b, triangle.c);
  const Vec3x4 centre{};
  const F32x4 height = -dot(t.m, t.g - centre);  // of the cylinder centre above the plane
  M32x4 dropped = ~(usable & common::lanes_below(pair_count));
  M32x4 sunk;
  if constexpr (HeightField) {
    const M32x4 near_or_below = height <= F32x4::splat(triangle_lanes::SURFACE_TOLERANCE);
    // Over the triangle's footprint: its prism along the field's up axis (over a
    // hill-top vertex a centre is in no prism along the normals).
    const Vec3x4 up = relative.apply(Vec3x4{zero, F32x4::splat(1.0f), zero});
    const M32x4 over = triangle_lanes::inside_prism(centre, t.vertices[0], t.vertices[1], t.vertices[2], up);
    sunk = ~dropped & near_or_below & over;
    // A centre beside the footprint and not clearly above the plane is held by the
    // triangle under (or over) it: this triangle would pull it down.
    dropped = dropped | (near_or_below & ~over);
  } else {
    dropped = dropped | ((height < zero) & inside(t, centre));
  }
  if (!(~dropped).any()) {
    manifold.clear_exists();
    return;
  }

  // The face: the cylinder's deepest point along −m, over the triangle. A height
  // field is one surface whose triangles' edges are inner edges: every lane takes
  // the face there.
  const Vec3x4 down_h = plan(-t.m);
  const F32x4 down_len = common::length(down_h);
  const Vec3x4 rim = select(down_len < F32x4::splat(1e-8f), Vec3x4{}, down_h * (r / down_len));
  const Vec3x4 deepest{rim.x, select(-t.m.y >= zero, h, -h), rim.z};
  const M32x4 shortcut = HeightField ? ~dropped : ~dropped & inside(t, deepest);
  Vec3x4 nu = select(shortcut, -t.m, Vec3x4{});
  F32x4 depth = select(shortcut, dot(t.m, t.g - deepest), zero);
  Vec3x4 extreme = deepest;

  const M32x4 refine = ~dropped & ~shortcut & ~sunk;
  if (refine.any()) {
    const F32x4 g_len = common::length(t.g);
    const Vec3x4 start = select(g_len < F32x4::splat(1e-8f), Vec3x4{zero, F32x4::splat(1.0f), zero},
                                common::divide(t.g, g_len));
    shapes::TriangleLanes posed;
    posed.a = t.vertices[0];
    posed.b = t.vertices[1];
    posed.c = t.vertices[2];
    const tootbird::TootbirdConfig config{std::nullopt, ~refine, min_depth, 1e-6f * max(h, r), 25, nullptr, false};
    const tootbird::RelativePose<common::Mat3x4> pose{Vec3x4{}, common::Mat3x4::from_quaternion(QuatX4{})};
    const tootbird::TootbirdResult refined = tootbird::find_minimum_depth(cylinder, posed, pose, start, config);
    nu = select(refine, refined.normal, nu);
    depth = select(refine, refined.depth, depth);
    extreme = select(refine, refined.witness_on_a, extreme);
  }

  M32x4 active = ~dropped & ~sunk & (depth >= min_depth);
  if constexpr (!HeightField) active = active & (dot(nu, t.m) <= F32x4::splat(-0.01f));
  if (!(active | sunk).any()) {
    manifold.clear_exists();
    return;
  }

  const M32x4 cap = active & (abs(nu.y) > F32x4::splat(0.707106769f));
  const M32x4 side = active & ~cap;
  CapContacts contacts{};
  if (cap.any()) contacts = cap_contacts(t, cylinder, nu, extreme, cap, pair_count, min_depth);
  if (side.any()) {
    // The side line of the cylinder facing the triangle, at the rim along ν's horizontal part.
    const Vec3x4 nu_h = plan(nu);
    const F32x4 nu_h_sq = dot(nu_h, nu_h);
    const Vec3x4 q = nu_h * (r / sqrt(nu_h_sq));
    const SideContacts line = side_contacts(t, h, q, nu);
    const F32x4 d0 = -dot(nu_h, line.p0 - q) / nu_h_sq;
    const F32x4 d1 = -dot(nu_h, line.p1 - q) / nu_h_sq;
    contacts.points[0] = select(side, line.p0, contacts.points[0]);
    contacts.points[1] = select(side, line.p1, contacts.points[1]);
    contacts.depths[0] = select(side, d0, contacts.depths[0]);
    contacts.depths[1] = select(side, d1, contacts.depths[1]);
    const M32x4 first = d0 > min_depth;
    const M32x4 second = (d1 > min_depth) & (line.t1 > line.t0);
    contacts.exists[0] = select_mask(side, first, contacts.exists[0]);
    contacts.exists[1] = select_mask(side, second, contacts.exists[1]);
    contacts.exists[2] = contacts.exists[2] & ~side;
    contacts.exists[3] = contacts.exists[3] & ~side;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      if (!side.lane(lane)) continue;
      contacts.ids[0][lane] = 0;
      contacts.ids[1][lane] = 1;
    }
  }

  if constexpr (HeightField) {
    // Below the surface is solid ground: a sunk cylinder is pushed up by the depth of
    // its lowest point under the plane, m·(g − deepest), at the point its extent
    // e = −m·deepest below its centre.
    nu = select(sunk, -t.m, nu);
    contacts.points[0] = select(sunk, t.m * dot(t.m, deepest), contacts.points[0]);
    contacts.depths[0] = select(sunk, dot(t.m, t.g - deepest), contacts.depths[0]);
    contacts.exists[0] = contacts.exists[0] | sunk;
    for (std::size_t slot = 1; slot < 4; ++slot) contacts.exists[slot] = contacts.exists[slot] & ~sunk;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      if (sunk.lane(lane)) contacts.ids[0][lane] = triangle_lanes::SUNK_FEATURE_ID;
    }
  }

  for (std::size_t slot = 0; slot < 4; ++slot) {
    in_task::write_slot(manifold, slot, rb.apply(contacts.points[slot] - offset_a), contacts.depths[slot],
                        contacts.ids[slot], contacts.exists[slot]);
  }
  manifold.normal = rb.apply(nu);
}

}  // namespace

void PairWideTest<shapes::TriangleWide, shapes::CylinderWide>::test(const shapes::TriangleWide& a,
                                                                    const shapes::CylinderWide& b,
                                                                    const PairTestContext& context,
                                                                    Convex4ContactManifoldWide& manifold) {
  triangle_cylinder<shapes::TriangleWide, false>(a, b, context, manifold);
}

void PairWideTest<shapes::HFieldTriangleWide, shapes::CylinderWide>::test(const shapes::HFieldTriangleWide& a,
                                                                          const shapes::CylinderWide& b,
                                                                          const PairTestContext& context,
                                                                          Convex4ContactManifoldWide& manifold) {
  triangle_cylinder<shapes::HFieldTriangleWide, true>(a, b, context, manifold);
}

}  // namespace phys_collision::collision_tasks::traits

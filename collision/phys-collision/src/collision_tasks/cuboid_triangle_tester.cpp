/*
 * Builds up to four contacts per pair between cuboids and triangles, in the cuboid's own frame
 * with its centre as origin. The contact normal ν, pointing from the triangle to the cuboid, comes
 * first: plain triangles take the shallowest separating axis, height-field triangles their face
 * normal. ν then picks the cuboid face turned to the triangle. That face's corners, carried along
 * ν onto the triangle plane, and the triangle's edges, clipped by the face outline, become 2D
 * candidates around the centroid, which are reduced to four and rotated back to world axes.
 */
#include "phys_collision/collision_tasks/cuboid_triangle_tester.hpp"

#include <array>
#include <cstddef>

#include "collision_tasks/in_task/contact_slot.hpp"
#include "collision_tasks/tester_basics.hpp"
#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/candidates.hpp"
#include "phys_collision/collision_tasks/triangle_lanes.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using tester_basics::component;
using tester_basics::FLOAT_MAX;
using convex_contact_manifold::Convex4ContactManifoldWide;
using convex_contact_manifold::U32x4;
using manifold_candidate_helper::CandidateWide;

namespace {

// Four face corners and two ends for each of three edges could offer ten candidates, so each add
// is masked by room. Corners go in first and so keep their places.
constexpr std::size_t CAPACITY = 6;
using TriangleCandidates = manifold_candidate_helper::Candidates<CAPACITY>;

Vec3x4 unit_axis(std::size_t axis, F32x4 value) {
  const F32x4 zero{};
  return {axis == 0 ? value : zero, axis == 1 ? value : zero, axis == 2 ? value : zero};
}

/// The triangle in the cuboid's frame.
struct TriangleRecord {
  // Measured from the cuboid's centre, so the centroid g is also the direction from the cuboid to
  // the triangle; the axis tests orient their normals by it.
  std::array<Vec3x4, 3> vertices;  // a, b, c
  // edges[i] must start at vertices[i]: inside_edges and the clipping loop index both arrays
  // together.
  std::array<Vec3x4, 3> edges;     // a→b, b→c, c→a
  Vec3x4 g;
  Vec3x4 m;
  Vec3x4 e1, e2;
};

/// r(u) = hx·|uₓ| + hy·|u_y| + hz·|u_z|: the cuboid's reach along u.
F32x4 reach(const Vec3x4& h, const Vec3x4& u) { return h.x * abs(u.x) + h.y * abs(u.y) + h.z * abs(u.z); }

/// min(r − min_v v·u, r + max_v v·u)
F32x4 overlap(const Vec3x4& h, const TriangleRecord& t, const Vec3x4& u) {
  // Both ways out along u are measured and the shorter is kept, so u and −u give the same result,
  // and a gap gives a negative one. With r = 0.5 and projections from 0.4 to 2 it is min(0.1, 2.5)
  // = 0.1.
  const F32x4 p0 = dot(t.vertices[0], u);
  const F32x4 p1 = dot(t.vertices[1], u);
  const F32x4 p2 = dot(t.vertices[2], u);
  const F32x4 r = reach(h, u);
  return min(r - min(min(p0, p1), p2), r + max(max(p0, p1), p2));
}

struct Axis {
  F32x4 depth = F32x4::splat(FLOAT_MAX);
  Vec3x4 axis;
};

void keep_shallower(Axis& best, const Axis& next) {
  // Strict, so the axis already held wins a tie and the order of calls is an order of priority. A
  // NaN depth compares false and is passed over.
  const M32x4 shallower = next.depth < best.depth;
  best.depth = select(shallower, next.depth, best.depth);
  best.axis = select(shallower, next.axis, best.axis);
}

Axis cuboid_face_normal_sat_test(const Vec3x4& h, const TriangleRecord& t) {
  Axis best;
  for (std::size_t axis = 0; axis < 3; ++axis) {
    const F32x4 half = component(h, axis);
    const F32x4 va = component(t.vertices[0], axis);
    const F32x4 vb = component(t.vertices[1], axis);
    const F32x4 vc = component(t.vertices[2], axis);
    const F32x4 depth = min(half - min(min(va, vb), vc), half + max(max(va, vb), vc));
    // Points away from the centroid, hence from the triangle to the cuboid. The depth does not
    // depend on this sign.
    const F32x4 sign = select(component(t.g, axis) < F32x4{}, F32x4::splat(1.0f), F32x4::splat(-1.0f));
    keep_shallower(best, {depth, unit_axis(axis, sign)});
  }
  return best;
}

Axis cross_product_sat_test(const Vec3x4& h, const TriangleRecord& t) {
  Axis best;
  for (const Vec3x4& e : t.edges) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      const Vec3x4 raw = cross(e, unit_axis(axis, F32x4::splat(1.0f)));
      const F32x4 length = common::length(raw);
      Vec3x4 u = common::divide(raw, length);
      u = select(dot(u, t.g) > F32x4{}, -u, u);
      // An edge parallel to a cuboid axis gives a cross product near zero and no usable direction.
      // With the largest float as its depth it can't be chosen, since keep_shallower wants a
      // smaller one.
      const M32x4 skipped = length < F32x4::splat(1e-7f);
      keep_shallower(best, {select(skipped, F32x4::splat(FLOAT_MAX), overlap(h, t, u)), u});
    }
  }
  return best;
}

/// The cuboid face turned towards the triangle, seen from normal ν.
struct ReferenceFace {
  Vec3x4 centre;
  Vec3x4 normal;  // F, outward
  Vec3x4 t1, t2;  // unit tangents
  F32x4 h1, h2;   // half extents along them
};

// ν's largest component selects the axis and its opposite sign the side: ν = (0, 1, 0) gives the
// face with normal (0, −1, 0) and tangents x and z. When the largest components tie, the later
// axis is taken.
ReferenceFace compute_cuboid_face(const Vec3x4& h, const Vec3x4& nu) {
  const F32x4 zero{};
  const F32x4 one = F32x4::splat(1.0f);
  const F32x4 ax = abs(nu.x);
  const F32x4 ay = abs(nu.y);
  const F32x4 az = abs(nu.z);
  const M32x4 on_x = (ax > ay) & (ax > az);
  const M32x4 on_y = ~on_x & (ay > az);
  const F32x4 sx = select(nu.x < zero, one, -one);
  const F32x4 sy = select(nu.y < zero, one, -one);
  const F32x4 sz = select(nu.z < zero, one, -one);
  const Vec3x4 x_axis{one, zero, zero};
  const Vec3x4 y_axis{zero, one, zero};
  const Vec3x4 z_axis{zero, zero, one};

  ReferenceFace face;
  face.normal = select(on_x, Vec3x4{sx, zero, zero}, select(on_y, Vec3x4{zero, sy, zero}, Vec3x4{zero, zero, sz}));
  face.centre = select(on_x, Vec3x4{sx * h.x, zero, zero},
                       select(on_y, Vec3x4{zero, sy * h.y, zero}, Vec3x4{zero, zero, sz * h.z}));
  face.t1 = select(on_x, z_axis, x_axis);
  face.h1 = select(on_x, h.z, h.x);
  face.t2 = select(on_x, y_axis, select(on_y, z_axis, y_axis));
  face.h2 = select(on_x, h.y, select(on_y, h.z, h.y));
  return face;
}

/// Inside all three edges of the triangle (within its plane): (e × m)·(p − s) ≥ 0.
M32x4 inside_edges(const TriangleRecord& t, const Vec3x4& p) {
  M32x4 inside = M32x4::all_true();
  for (std::size_t i = 0; i < 3; ++i) {
    // m follows the winding, so e × m points into the triangle for each edge. A point exactly on
    // an edge counts as inside.
    inside = inside & (dot(cross(t.edges[i], t.m), p - t.vertices[i]) >= F32x4{});
  }
  return inside;
}

CandidateWide in_plane(const TriangleRecord& t, const Vec3x4& p, const U32x4& id) {
  const Vec3x4 from_g = p - t.g;
  return {dot(from_g, t.e1), dot(from_g, t.e2), id};
}

/// Lanes of `accepted` that still have room.
M32x4 room(const TriangleCandidates& candidates, M32x4 accepted) {
  M32x4 open;
  for (std::size_t lane = 0; lane < 4; ++lane) open.set(lane, candidates.counts[lane] < CAPACITY);
  return accepted & open;
}

void add_cuboid_vertices(const ReferenceFace& face, const TriangleRecord& t, const Vec3x4& nu, F32x4 m_nu,
                         M32x4 accepted, std::size_t pair_count, TriangleCandidates& candidates) {
  // When m·ν is near zero, ν runs within the triangle plane and the projection has no useful
  // answer. The huge factor throws a corner that is clearly off the plane far out, where
  // inside_edges turns it down.
  const F32x4 w = select(abs(m_nu) > F32x4::splat(1e-10f), 1.0f / m_nu, F32x4::splat(FLOAT_MAX));
  for (std::uint32_t k = 0; k < 4; ++k) {
    const float s1 = (k & 2u) != 0 ? 1.0f : -1.0f;
    const float s2 = (k & 1u) != 0 ? 1.0f : -1.0f;
    const Vec3x4 p = face.centre + face.t1 * (face.h1 * s1) + face.t2 * (face.h2 * s2);
    const Vec3x4 moved = p - nu * (dot(t.m, p - t.vertices[0]) * w);
    candidates.add(in_plane(t, moved, in_task::feature(k)), room(candidates, accepted & inside_edges(t, moved)),
                   pair_count);
  }
}

/// Entry and exit parameters of s + e·t in the slab |S·(x − centre)| ≤ half·|S·tangent|.
struct SlabCrossing {
  F32x4 entry, exit;
};

SlabCrossing slab(const Vec3x4& normal, const Vec3x4& tangent, F32x4 half, const ReferenceFace& face, const Vec3x4& s,
              const Vec3x4& e) {
  // The normal is ν × one tangent, so its product with the other tangent has the size of ν·F. The
  // face was chosen by ν's largest component, which keeps this at 1/√3 or more for a unit ν.
  const F32x4 bound = half * abs(dot(normal, tangent));
  const F32x4 start = dot(normal, s - face.centre);
  const F32x4 rate = dot(normal, e);
  // With bound 0.5, start −1 and rate 2 the crossings are 0.25 and 0.75. A negative rate swaps the
  // two, hence the min and max below.
  const F32x4 t_minus = (-bound - start) / rate;
  const F32x4 t_plus = (bound - start) / rate;
  const M32x4 crossing = abs(rate) > F32x4::splat(1e-15f);
  const M32x4 between = abs(start) <= bound;
  const F32x4 big = F32x4::splat(FLOAT_MAX);
  // An edge parallel to the slab is inside it for every t or for none. The ranges (−big, big) and
  // (big, −big) express this so that the caller can intersect slabs without a special case.
  return {select(crossing, min(t_minus, t_plus), select(between, -big, big)),
          select(crossing, max(t_minus, t_plus), select(between, big, -big))};
}

void clip_triangle_edges_against_face(const TriangleRecord& t, const ReferenceFace& face, const Vec3x4& nu,
                                      M32x4 accepted, std::size_t pair_count, TriangleCandidates& candidates) {
  const F32x4 zero{};
  const F32x4 one = F32x4::splat(1.0f);
  for (std::size_t i = 0; i < 3; ++i) {
    const Vec3x4& s = t.vertices[i];
    const Vec3x4& e = t.edges[i];
    // The slab between the face sides at ±h2 contains ν and t1, and the other way round.
    const SlabCrossing across_t2 = slab(cross(nu, face.t1), face.t2, face.h2, face, s, e);
    const SlabCrossing across_t1 = slab(cross(nu, face.t2), face.t1, face.h1, face, s, e);
    const F32x4 t_in = max(across_t2.entry, across_t1.entry);
    const F32x4 t_out = min(min(across_t2.exit, across_t1.exit), one);
    // Ids 0 to 3 belong to the cuboid's corners, 4 to 6 to the edges; both ends of a clipped edge
    // share one id.
    const U32x4 id = in_task::feature(4 + static_cast<std::uint32_t>(i));
    // An edge starting inside the outline has t_in ≤ 0 and adds no entry, because the edge ending
    // at that vertex reports it with t_out = 1. A triangle wholly inside the face thus gives its
    // three vertices once each. The 1e-5 gap stops a grazing edge from adding two nearly equal
    // points.
    const M32x4 entry = (t_in > zero) & (t_in < one) & (t_out - t_in >= F32x4::splat(1e-5f));
    candidates.add(in_plane(t, s + e * t_in, id), room(candidates, accepted & entry), pair_count);
    const M32x4 exit = (t_out >= zero) & (t_out <= one) & (t_out >= t_in);
    candidates.add(in_plane(t, s + e * t_out, id), room(candidates, accepted & exit), pair_count);
  }
}

// HeightField decides at compile time how ν, depth and accepted are found and whether sunk lanes
// exist; the candidate steps between are shared.
template <class Triangle, bool HeightField>
void cuboid_triangle(const shapes::CuboidWide& cuboid, const Triangle& triangle, const PairTestContext& context,
                     Convex4ContactManifoldWide& manifold) {
  const F32x4 zero{};
  const Vec3x4& h = cuboid.half_extents;
  const F32x4 min_depth = -context.speculative_margin;
  const std::size_t pair_count = context.pair_count;

  const common::Mat3x4 ra = common::Mat3x4::from_quaternion(context.orientation_a);
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion(context.orientation_b);
  const common::Mat3x4 relative = common::transpose_mul(ra, rb);
  const Vec3x4 offset = ra.apply_transpose(context.offset_b);

  TriangleRecord t;
  t.vertices = {relative.apply(triangle.a) + offset, relative.apply(triangle.b) + offset,
                relative.apply(triangle.c) + offset};
  t.edges = {t.vertices[1] - t.vertices[0], t.vertices[2] - t.vertices[1], t.vertices[0] - t.vertices[2]};
  t.g = (t.vertices[0] + t.vertices[1] + t.vertices[2]) * (1.0f / 3.0f);
  // This is ac × ab: a = (0, 0, 0), b = (1, 0, 0), c = (0, 0, 1) give m = (0, 1, 0) and e2 = (0,
  // 0, 1). Reversing the winding flips m and with it the side that collides.
  const Vec3x4 raw_m = cross(t.edges[0], t.vertices[0] - t.vertices[2]);
  t.m = common::divide(raw_m, common::length(raw_m));
  t.e1 = common::divide(t.edges[0], common::length(t.edges[0]));
  t.e2 = cross(t.e1, t.m);
  // Enters both accepted and sunk, so a lane turned down here gives no contact, whatever the
  // divisions above produced.
  const M32x4 usable = triangle_lanes::usable_triangles(triangle.a, triangle.b, triangle.c);

  const F32x4 sigma = dot(t.m, t.g);
  const F32x4 extent = reach(h, t.m);
  Vec3x4 nu;
  F32x4 depth;
  M32x4 accepted = usable & common::lanes_below(pair_count);
  M32x4 sunk;
  if constexpr (HeightField) {
    // The cuboid's centre, the origin of this frame, over the triangle's footprint: its
    // prism along the field's up axis (over a hill-top vertex a centre is in no prism
    // along the normals).
    const Vec3x4 up = relative.apply(Vec3x4{zero, F32x4::splat(1.0f), zero});
    const M32x4 inside = triangle_lanes::inside_prism(Vec3x4{}, t.vertices[0], t.vertices[1], t.vertices[2], up);
    // The terrain is one surface: its contacts push along the face normal. A triangle's
    // edge is an inner edge of that surface, so its axes are no separating axes (a box
    // on flat ground took sideways normals where it overhung a triangle, and sank).
    // Below the surface is solid ground: the depth is that of the lowest point,
    // extent + σ (σ = m·g, minus the centre's height over the plane).
    const F32x4 above = F32x4::splat(-triangle_lanes::SURFACE_TOLERANCE);
    sunk = usable & (sigma >= above) & inside;
    nu = t.m;
    // A centre 0.45 above the plane has σ = −0.45; with extent 0.5 the lowest point is 0.05 deep.
    depth = extent + sigma;
    // Once σ reaches the tolerance line, only a triangle whose prism holds the centre stays
    // accepted: a neighbour's plane, extended past its own edges, says nothing about the ground
    // there.
    accepted = accepted & (sigma + extent > zero) & (inside | (sigma < above)) & (depth >= min_depth);
  } else {
    // Axis choice: cross axis unless a face axis is shallower; the triangle axis only
    // when strictly shallower than both.
    Axis chosen = cross_product_sat_test(h, t);
    keep_shallower(chosen, cuboid_face_normal_sat_test(h, t));
    // All three vertices project to σ on m, so the overlap shrinks to extent − |σ|.
    keep_shallower(chosen, {extent - abs(sigma), select(sigma > zero, -t.m, t.m)});
    nu = chosen.axis;
    depth = chosen.depth;
    // Triangles collide from one side: if the centre is behind and the triangle axis wins, ν·m is
    // −1 and the lane is dropped. The slack of 0.01 keeps edge normals that lie in the triangle
    // plane, where the product is zero up to rounding.
    accepted = accepted & (depth >= min_depth) & (dot(nu, t.m) >= F32x4::splat(-0.01f));
  }
  if (!(accepted | sunk).any()) {
    manifold.clear_exists();
    return;
  }

  const ReferenceFace face = compute_cuboid_face(h, nu);
  TriangleCandidates candidates;
  candidates.clear();
  add_cuboid_vertices(face, t, nu, dot(t.m, nu), accepted, pair_count, candidates);
  clip_triangle_edges_against_face(t, face, nu, accepted, pair_count, candidates);

  const manifold_candidate_helper::CandidatePlane plane{face.normal, face.centre - t.g, t.e1, t.e2};
  const manifold_candidate_helper::DepthScan scan =
      candidates.calculate_depths_and_get_max_count(plane, nu, pair_count, min_depth);
  candidates.reduce_by_make_max_area(min_depth, max(max(h.x, h.y), h.z), manifold.contact_exists, scan.scan_count,
                                     scan.counts);
  for (std::size_t slot = 0; slot < 4; ++slot) {
    const manifold_candidate_helper::CandidateEntry& entry = candidates.entries[slot];
    // The contact lies on the triangle, given from the cuboid's centre in world axes.
    manifold.offsets[slot] = ra.apply(t.g + t.e1 * entry.x + t.e2 * entry.y);
    manifold.depths[slot] = entry.depth;
    manifold.feature_ids[slot] = entry.feature_id;
    manifold.contact_exists[slot] = manifold.contact_exists[slot] & accepted;
  }

  const Vec3x4 normal = ra.apply(nu);
  const F32x4 length = common::length(normal);
  if constexpr (HeightField) {
    manifold.normal = common::divide(normal, length);
    if (!sunk.any()) return;
    // From the plane point under the centre.
    const Vec3x4 point = ra.apply(t.m * sigma);
    // A sunk lane swaps its candidates for one contact in slot 0 and empties the other slots, so
    // this must follow the loop that fills them. With extent 0.5 and σ = 0.1 the depth is 0.6.
    for (std::size_t slot = 0; slot < 4; ++slot) {
      manifold.offsets[slot] = select(sunk, point, manifold.offsets[slot]);
      manifold.depths[slot] = select(sunk, depth, manifold.depths[slot]);
      manifold.contact_exists[slot] = slot == 0 ? manifold.contact_exists[0] | sunk
                                                : manifold.contact_exists[slot] & ~sunk;
    }
    for (std::size_t lane = 0; lane < 4; ++lane) {
      if (sunk.lane(lane)) manifold.feature_ids[0][lane] = triangle_lanes::SUNK_FEATURE_ID;
    }
  } else {
    // A zero or NaN length, or one whose square underflows to zero, fails here and the lane gets
    // +y in place of a broken quotient.
    const M32x4 normalisable = (length * length > zero) & triangle_lanes::is_finite(1.0f / length);
    manifold.normal =
        select(normalisable, common::divide(normal, length), Vec3x4{zero, F32x4::splat(1.0f), zero});
  }
}

}  // namespace

void PairWideTest<shapes::CuboidWide, shapes::TriangleWide>::test(const shapes::CuboidWide& a,
                                                                  const shapes::TriangleWide& b,
                                                                  const PairTestContext& context,
                                                                  Convex4ContactManifoldWide& manifold) {
  cuboid_triangle<shapes::TriangleWide, false>(a, b, context, manifold);
}

void PairWideTest<shapes::CuboidWide, shapes::HFieldTriangleWide>::test(const shapes::CuboidWide& a,
                                                                        const shapes::HFieldTriangleWide& b,
                                                                        const PairTestContext& context,
                                                                        Convex4ContactManifoldWide& manifold) {
  cuboid_triangle<shapes::HFieldTriangleWide, true>(a, b, context, manifold);
}

}  // namespace phys_collision::collision_tasks::traits

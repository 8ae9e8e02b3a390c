/*
 * Builds the contacts of up to four triangle and hull pairs at once, working in the hull's stored
 * frame. Each lane is first classified, then gets its normal and depth from the triangle's face or
 * from the iterative depth search. The hull face that best matches that normal is clipped against
 * the triangle, and the candidates are reduced to at most four contacts. Height fields go through
 * one more pass, which caps depths and replaces the contacts of sunk hulls. The per-lane triangles
 * and states carry results from one loop to the next, so the loops must keep their order.
 */
#include "phys_collision/collision_tasks/triangle_convex_hull_tester.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "collision_tasks/tester_basics.hpp"
#include "phys_collision/collision_tasks/convex_hull_tester_steps.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/candidate_scalars_reducer.hpp"
#include "phys_collision/collision_tasks/triangle_lanes.hpp"
#include "phys_collision/small_vector.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using tester_basics::cross2;
using tester_basics::FLOAT_MAX;
using Eigen::Vector2f;
using Eigen::Vector3f;
using manifold_candidate_helper::CandidateScalarsReducer;
namespace steps = convex_hull_tester_steps;
namespace tri = triangle_lanes;

namespace {

/// One lane's triangle in the hull's stored frame.
struct LaneTriangle {
  // Corners a, b, c in order; edge k runs from v[k] to v[(k + 1) % 3].
  std::array<Vector3f, 3> v;
  Vector3f centroid;
  /// Front normal, unit((b − a) × (a − c)).
  Vector3f m;

  /// p inside the triangle's prism along `axis`: (e × (p − s))·axis ≤ tolerance for
  /// the three edges.
  bool inside_prism(const Vector3f& p, const Vector3f& axis, float tolerance) const {
    for (std::size_t k = 0; k < 3; ++k) {
      const Vector3f& s = v[k];
      const Vector3f e = v[(k + 1) % 3] - s;
      // The product grows with the length of e, so the tolerance is not a plain distance: with a
      // unit axis square to the edge, 1e-4 on an edge of length 10 lets p lie 1e-5 outside.
      if (e.cross(p - s).dot(axis) > tolerance) return false;
    }
    return true;
  }
};

/// What a lane ends up with before its contacts are made.
struct LaneState {
  bool active = false;
  bool dropped = true;
  // Set only for height fields, when the hull origin is over the footprint and no more than
  // SURFACE_TOLERANCE above the plane.
  bool sunk = false;
  bool refine = false;
  bool accepted = false;
  bool origin_inside = false;
  /// Height of the hull origin above the triangle's plane, −m·g.
  float origin_height = 0.0f;
  /// The hull's support point along −m and the depth m·(g − s) it gives.
  Vector3f face_support = Vector3f::Zero();
  // Positive when the support point is behind the plane: with m = +Y, g at height 0 and s at
  // height −0.2 it is 0.2.
  float face_depth = 0.0f;
};

/// The candidates of the hull face f (entries, through `origin`, tangents t1, t2)
/// against the triangle carried along ν onto the face plane.
void clip_triangle_against_face(const LaneTriangle& t, const Vector3f& nu, const Vector3f& f, float facing,
                                const steps::ConvexHull& hull, std::span<const steps::FaceVertexIndex> entries,
                                const Vector3f& origin, const Vector3f& t1, const Vector3f& t2,
                                CandidateScalarsReducer& reducer) {
  // Slides p along ν until f·(p − origin) = 0, then reads its t1, t2 coordinates. The caller must
  // rule out a facing near zero. With f = (0, 1, 0), ν = (0.6, 0.8, 0) and p − origin = (0, 0.4,
  // 0), p moves back by 0.5·ν to (−0.3, 0, 0).
  const auto to_plane = [&](const Vector3f& p) {
    const Vector3f q = p - nu * (f.dot(p - origin) / facing) - origin;
    return Vector2f(q.dot(t1), q.dot(t2));
  };
  std::array<Vector2f, 3> tri2;
  for (std::size_t k = 0; k < 3; ++k) tri2[k] = to_plane(t.v[k]);
  // Orientations of the projected triangle and of the face polygon, so that "inside"
  // does not depend on how either is wound in the face basis.
  const float tri_sign = cross2(tri2[1] - tri2[0], tri2[2] - tri2[0]) >= 0.0f ? 1.0f : -1.0f;
  SmallVector<Vector2f, 32> face;
  for (const auto entry : entries) face.push_back(to_plane(steps::face_vertex(hull, entry)));
  float area = 0.0f;
  // Shoelace sum, twice the signed area; only its sign is used. Adding size() before subtracting 1
  // keeps the unsigned index from wrapping at i = 0.
  for (std::size_t i = 0; i < face.size(); ++i) area += cross2(face[(i + face.size() - 1) % face.size()], face[i]);
  const float face_sign = area >= 0.0f ? 1.0f : -1.0f;

  auto& candidates = reducer.candidates;
  // The reducer is shared by all lanes, so the previous lane's candidates must go first.
  candidates.clear();
  // The three edges give at most six points and the face at most one per vertex. Points past the
  // limit are dropped silently, and face vertices are added before edge points.
  const std::size_t limit = std::max<std::size_t>(6, entries.size());
  const auto add = [&](const Vector2f& p, std::uint32_t id) {
    if (candidates.size() < limit) candidates.push_back({p.x(), p.y(), id, 0.0f});
  };

  // Parameter interval of each triangle edge that lies within the face, narrowed by one face edge
  // after another. It starts unbounded and is cut to [0, 1] only after the loop.
  std::array<float, 3> t_in{-FLOAT_MAX, -FLOAT_MAX, -FLOAT_MAX};
  std::array<float, 3> t_out{FLOAT_MAX, FLOAT_MAX, FLOAT_MAX};
  for (std::size_t i = 0; i < face.size(); ++i) {
    const Vector2f& previous = face[(i + face.size() - 1) % face.size()];
    const Vector2f& current = face[i];
    bool inside_triangle = true;
    for (std::size_t k = 0; k < 3; ++k) {
      const Vector2f& s = tri2[k];
      const Vector2f e = tri2[(k + 1) % 3] - s;
      // A vertex exactly on a triangle edge counts as outside here, which leaves that place to the
      // edge points.
      if (-tri_sign * cross2(e, current - s) >= 0.0f) inside_triangle = false;
      // The edge s + τ·e is on the face's side of this face edge where
      // num + τ·den ≥ 0.
      const Vector2f d = current - previous;
      const float num = face_sign * cross2(d, s - previous);
      const float den = face_sign * cross2(d, e);
      // A positive den means the edge is coming in, so the root is a lower bound: num = −1 and den
      // = 4 enter at τ = 0.25. A negative den gives an upper bound. A parallel edge on the outer
      // side empties the interval for good, since later fmin calls cannot raise −FLOAT_MAX.
      if (den > 0.0f) {
        t_in[k] = std::fmax(t_in[k], -num / den);
      } else if (den < 0.0f) {
        t_out[k] = std::fmin(t_out[k], -num / den);
      } else if (num < 0.0f) {
        t_out[k] = -FLOAT_MAX;
      }
    }
    // Ids 0 to 5 belong to the edge points, so vertex ids start at 6.
    if (inside_triangle) add(current, 6u + steps::vertex_id(entries[i]));
  }
  for (std::size_t k = 0; k < 3; ++k) {
    const Vector2f& s = tri2[k];
    const Vector2f e = tri2[(k + 1) % 3] - s;
    const float enter = std::fmax(t_in[k], 0.0f);
    const float exit = std::fmin(t_out[k], 1.0f);
    const auto id = static_cast<std::uint32_t>(2 * k);
    if (exit >= enter) add(s + exit * e, id);
    // The entry point is added only if it lies past the edge's start. With enter = 0 the start
    // corner is inside the face and already comes from the preceding edge as its exit at τ = 1, so
    // an edge wholly inside adds just its end corner.
    if (enter > 0.0f && enter < exit) add(s + enter * e, id + 1);
  }
}

void test_triangle_hull(const shapes::TriangleLanes& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
                        convex_contact_manifold::Convex4ContactManifoldWide& manifold, bool height_field) {
  const auto& container =
      steps::require_container(context.shape_container, "ShapeContainer is required for ConvexHullWide");
  // The result is discarded: this looks up every pair's hull id before any other work is done.
  for (std::size_t lane = 0; lane < std::min<std::size_t>(context.pair_count, 4); ++lane) {
    steps::find_hull(container, b.ids[lane], "hull must exist");
  }
  const common::Mat3x4 rotation_a = common::Mat3x4::from_quaternion(context.orientation_a);
  const steps::HullFrame frame = steps::hull_frame(b, context, container, "hull must exist");
  const common::Mat3x4 rotation = common::transpose_mul(frame.rotation_b, rotation_a);
  const M32x4 usable = tri::usable_triangles(a.a, a.b, a.c);
  const Vec3x4 world_a = frame.position_a + rotation.apply(a.a);
  const Vec3x4 world_b = frame.position_a + rotation.apply(a.b);
  const Vec3x4 world_c = frame.position_a + rotation.apply(a.c);
  const Vec3x4 up = rotation.apply(Vec3x4::splat(Vector3f::UnitY()));
  const F32x4 margin = context.speculative_margin;

  // Entries of inactive lanes are never filled in, so later loops must check the lane's state
  // before reading its triangle.
  std::array<LaneTriangle, 4> triangles;
  std::array<LaneState, 4> states;
  M32x4 refine;
  Vec3x4 initial_normal = Vec3x4::splat(Vector3f::UnitY());
  for (std::size_t lane = 0; lane < 4; ++lane) {
    LaneState& state = states[lane];
    state.active = frame.active.lane(lane) && usable.lane(lane);
    if (!state.active) continue;
    LaneTriangle& t = triangles[lane];
    t.v = {world_a.lane(lane), world_b.lane(lane), world_c.lane(lane)};
    t.centroid = (t.v[0] + t.v[1] + t.v[2]) * (1.0f / 3.0f);
    t.m = (t.v[1] - t.v[0]).cross(t.v[0] - t.v[2]).normalized();
    state.origin_height = -t.m.dot(t.centroid);
    if (height_field) {
      // Over the triangle's footprint, its prism along the field's up axis: over a
      // hill-top vertex an origin is in no prism along the normals.
      state.origin_inside = t.inside_prism(Vector3f::Zero(), up.lane(lane), tri::PRISM_TOLERANCE);
      state.sunk = state.origin_inside && state.origin_height <= tri::SURFACE_TOLERANCE;
      state.dropped = false;
    } else {
      state.origin_inside = t.inside_prism(Vector3f::Zero(), t.m, 0.0f);
      // The triangle is one-sided: a hull whose origin is behind it, within its prism, gets no
      // contacts.
      state.dropped = state.origin_height < 0.0f && state.origin_inside;
    }
    if (state.dropped) continue;
    const auto& hull = steps::find_hull(container, b.ids[lane], "hull must exist");
    state.face_support = hull.support_point_local_narrow(-t.m).second;
    state.face_depth = t.m.dot(t.centroid - state.face_support);
    // A height field is one surface whose triangles' edges are inner edges: every
    // lane takes the face normal there.
    state.refine = !height_field && !t.inside_prism(state.face_support, t.m, tri::PRISM_TOLERANCE);
    refine.set(lane, state.refine);
    const float distance = t.centroid.norm();
    // The search starts from the direction hull origin to centroid; if the two coincide, the lane
    // keeps the +Y default.
    if (distance >= 1e-10f) initial_normal.set_lane(lane, t.centroid / distance);
  }

  // Depth, normal and the hull's deepest point: the face shortcut, or the refiner.
  const auto config = steps::refiner_config(refine, margin, 1e-5f * frame.size_b, container, false);
  const tootbird::RelativePose<common::Mat3x4> pose{frame.position_a, rotation};
  tootbird::TootbirdResult lanes{};
  // The hull is passed first, so witness_on_a is a point on the hull. This assignment replaces all
  // lanes, so the face results must be written after it.
  if (refine.any()) lanes = tootbird::find_minimum_depth(b, a, pose, initial_normal, config);
  for (std::size_t lane = 0; lane < 4; ++lane) {
    LaneState& state = states[lane];
    if (!state.active || state.dropped) continue;
    const Vector3f m = triangles[lane].m;
    if (!state.refine) {
      lanes.normal.set_lane(lane, -m);
      lanes.depth.set(lane, state.face_depth);
      lanes.witness_on_a.set_lane(lane, state.face_support);
    }
    const float depth = lanes.depth[lane];
    const float facing_back = lanes.normal.lane(lane).dot(m);
    // A negative depth is a gap, and gaps up to the speculative margin are kept.
    state.accepted = depth >= -margin[lane];
    if (height_field) {
      // An origin beside the footprint and not clearly above the plane is left to the neighbouring
      // triangles.
      state.accepted = state.accepted && (state.origin_inside || state.origin_height > tri::SURFACE_TOLERANCE);
    } else {
      // The normal runs from hull to triangle, so it must oppose m; anything beyond a slight tilt
      // the other way would push the hull out through the back.
      state.accepted = state.accepted && facing_back <= 0.01f;
    }
  }

  const Vec3x4 world_normal = frame.rotation_b.apply(lanes.normal);
  const Vec3x4 world_shift = frame.rotation_b.apply(frame.shift);
  const Vec3x4 single = steps::refined_contact_offset(frame, lanes, world_normal, context.offset_b);
  manifold.normal = world_normal;

  CandidateScalarsReducer reducer{{}, manifold, 0, {}};
  for (std::size_t lane = 0; lane < 4; ++lane) {
    const LaneState& state = states[lane];
    if (!state.accepted) continue;
    const LaneTriangle& t = triangles[lane];
    const auto& hull = steps::find_hull(container, b.ids[lane], "hull must exist");
    const Vector3f nu = lanes.normal.lane(lane);
    const float depth = lanes.depth[lane];
    const float s = frame.size_b[lane];
    const auto [face, f] = hull.pick_representative_face(nu, lanes.witness_on_a.lane(lane), s * (1.0f / 3.0f) * 1e-5f);
    const float facing = f.dot(nu);
    const float along_m = t.m.dot(nu);
    // Clipping divides by facing and the depths divide by along_m, so a hull face or triangle seen
    // nearly edge-on along ν would blow both up. Such lanes get the single contact of the depth
    // result instead.
    if (std::fabs(facing) <= 0.1f || along_m > -0.1f) {
      manifold.offsets[0].set_lane(lane, single.lane(lane));
      manifold.depths[0].set(lane, depth);
      manifold.feature_ids[0][lane] = 0;
      manifold.contact_exists[0].set(lane, depth >= -margin[lane]);
      for (std::size_t slot = 1; slot < 4; ++slot) manifold.contact_exists[slot].set(lane, false);
      continue;
    }
    const auto entries = steps::face_entries(hull, face, "empty face");
    const Vector3f origin = steps::face_vertex(hull, entries.back());
    const auto [t1, t2] = steps::orthonormal_tangents(f);
    clip_triangle_against_face(t, nu, f, facing, hull, entries, origin, t1, t2, reducer);
    if (reducer.candidates.empty()) continue;
    reducer.lane = lane;
    reducer.pose = {context.orientation_b.lane(lane), context.offset_b.lane(lane)};
    // Dividing m by m·ν turns heights over the triangle's plane into distances along ν: at m·ν =
    // −0.5 a height of 0.1 becomes a length of 0.2. The check above keeps this factor at ten or
    // less.
    reducer.reduce(t.m / along_m, t.centroid, {origin, t1, t2}, s, -margin[lane]);
    const Vector3f n_world = world_normal.lane(lane);
    for (std::size_t slot = 0; slot < 4; ++slot) {
      if (!manifold.contact_exists[slot].lane(lane)) continue;
      // The pose given to the reducer leaves out the stored frame's shift, so it is added here.
      // Stepping back by the depth against the normal then carries the point from the hull's face
      // to the triangle's plane.
      const Vector3f moved =
          manifold.offsets[slot].lane(lane) + world_shift.lane(lane) - manifold.depths[slot][lane] * n_world;
      manifold.offsets[slot].set_lane(lane, moved);
    }
  }

  if (!height_field) return;
  // The hull's extent along ν caps every depth; a sunk hull gets one contact at its
  // extent along ν from its centre, with the depth of its lowest point under the
  // plane (the face depth): below the surface is solid ground.
  for (std::size_t lane = 0; lane < 4; ++lane) {
    const LaneState& state = states[lane];
    if (!state.sunk && !state.accepted) continue;
    const auto& hull = steps::find_hull(container, b.ids[lane], "hull must exist");
    const Vector3f nu = lanes.normal.lane(lane);
    const Vector3f centre = hull.center_of_mass();
    const float extent = (hull.support_point_local_narrow(nu).second - centre).dot(nu);
    if (!state.sunk) {
      for (std::size_t slot = 0; slot < 4; ++slot) {
        // A depth of 0.8 with an extent of 0.5 becomes 0.5; sunk lanes skip this cap.
        manifold.depths[slot].set(lane, std::fmin(manifold.depths[slot][lane], extent));
      }
      continue;
    }
    // The point lies on the line through the centre of mass along ν, so a push along the normal
    // has no lever arm about that centre.
    const Vector3f point = context.offset_b.lane(lane) + context.orientation_b.lane(lane) *
                                                             (frame.shift.lane(lane) + centre + extent * nu);
    // Overwrites whatever the clipping stage stored for this lane and leaves slot 0 as its only
    // contact.
    for (std::size_t slot = 0; slot < 4; ++slot) {
      manifold.offsets[slot].set_lane(lane, point);
      manifold.depths[slot].set(lane, state.face_depth);
      manifold.contact_exists[slot].set(lane, slot == 0);
    }
    manifold.feature_ids[0][lane] = tri::SUNK_FEATURE_ID;
  }
}

}  // namespace

void PairWideTest<shapes::TriangleWide, shapes::ConvexHullWide>::test(
    const shapes::TriangleWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  // A lone triangle: hulls behind it are dropped, and edge or corner normals may come from the
  // search.
  test_triangle_hull(a, b, context, manifold, false);
}

void PairWideTest<shapes::HFieldTriangleWide, shapes::ConvexHullWide>::test(
    const shapes::HFieldTriangleWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  // A height field cell: every lane keeps the face normal, and the sunk and capping pass runs.
  test_triangle_hull(a, b, context, manifold, true);
}

}  // namespace phys_collision::collision_tasks::traits

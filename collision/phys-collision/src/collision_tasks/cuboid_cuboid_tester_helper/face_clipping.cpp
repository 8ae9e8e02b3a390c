#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/face_clipping.hpp"

#include <limits>

namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper {

using namespace wide;
using manifold_candidate_helper::CandidateWide;
using manifold_candidate_helper::U32x4;

namespace {

constexpr float HUGE_T = std::numeric_limits<float>::max();

/// Per lane `id + 64`: the id of an edge's end point.
U32x4 end_id(const U32x4& start_id) { return {start_id[0] + 64, start_id[1] + 64, start_id[2] + 64, start_id[3] + 64}; }

/// One face-B edge line p(t) = centre + t·direction, |t| ≤ half_length.
struct Edge {
  Vec3x4 centre;
  Vec3x4 direction;
  F32x4 half_length;
};

struct Interval {
  F32x4 lower;
  F32x4 upper;
};

/// The t for which the edge lies between the two planes with normal s through p0 and
/// p2: t = s·(p − centre)/(s·direction) at each plane. An edge parallel to the planes
/// (|s·direction| ≤ 1e-5) lies between them for every t or for none: between them when
/// neither plane lies beyond `epsilon` on the same side of it. An edge on one of the
/// planes (faces of equal size stacked, turned by rounding about their normal) sits at
/// a distance that is rounding alone, of either sign, and is kept.
Interval slab(const Edge& edge, const Vec3x4& s, const Vec3x4& p0, const Vec3x4& p2, F32x4 epsilon) {
  const F32x4 den = dot(s, edge.direction);
  const F32x4 to0 = dot(s, p0 - edge.centre);
  const F32x4 to2 = dot(s, p2 - edge.centre);
  const F32x4 t0 = to0 / den;
  const F32x4 t2 = to2 / den;
  const M32x4 parallel = abs(den) <= F32x4::splat(1e-5f);
  const M32x4 inside = (min(to0, to2) <= epsilon) & (max(to0, to2) >= -epsilon);
  const F32x4 huge = F32x4::splat(HUGE_T);
  return {select(parallel, select(inside, -huge, huge), min(t0, t2)),
          select(parallel, select(inside, huge, -huge), max(t0, t2))};
}

}  // namespace

FaceCorners face_corners(const CuboidFace& face) {
  const Vec3x4 x = face.tangent_x * face.half_x;
  const Vec3x4 y = face.tangent_y * face.half_y;
  return {face.centre - x - y, face.centre + x - y, face.centre - x + y, face.centre + x + y};
}

void add_vertex(const Vec3x4& vertex, const AddVertexContext& context, const U32x4& feature_id,
                std::size_t pair_count, F32x4 inv_denominator, M32x4 mask) {
  const CuboidFace& face = context.face;
  // v' = v − t·n with t = k·((v − c)·nF): v moved along n into the face plane.
  const F32x4 t = inv_denominator * dot(vertex - face.centre, face.normal);
  const Vec3x4 in_plane = vertex - context.normal * t - face.centre;
  const F32x4 u = dot(in_plane, face.tangent_x);
  const F32x4 w = dot(in_plane, face.tangent_y);
  const U32x4& counts = context.candidates.counts;
  const M32x4 room = M32x4::from_lanes(counts[0] < 8, counts[1] < 8, counts[2] < 8, counts[3] < 8);
  const M32x4 inside = (abs(u) <= face.half_x) & (abs(w) <= face.half_y);
  context.candidates.add({u, w, feature_id}, mask & inside & room, pair_count);
}

void add_contacts_for_edge(const EdgeEndpoints& endpoints, FaceCandidates& candidates, std::size_t pair_count,
                           F32x4 t_min, F32x4 t_max, F32x4 half_length, F32x4 epsilon, M32x4 mask) {
  const M32x4 start = (t_max - t_min > epsilon) & (abs(t_min) < half_length);
  const M32x4 end = (t_max >= t_min) & (abs(t_max) <= half_length);
  candidates.add(endpoints.start, mask & start, pair_count);
  candidates.add(endpoints.end, mask & end, pair_count);
}

void edges_of_face_b_clip_face_a(const ClipContext& context, const FaceCorners& corners_a, const EdgeInfo& edge_info,
                                 FaceCandidates& candidates) {
  const CuboidFace& a = context.face_a;
  const CuboidFace& b = context.face_b;
  const Vec3x4 s1 = cross(a.tangent_y, context.normal);
  const Vec3x4 s2 = cross(a.tangent_x, context.normal);
  const Vec3x4 bx = b.tangent_x * b.half_x;
  const Vec3x4 by = b.tangent_y * b.half_y;
  const F32x4 epsilon = 1e-5f * edge_info.scale;

  // One loop around face B: +tx at −hy, −tx at +hy, −ty at −hx, +ty at +hx.
  const std::array<Edge, 4> edges{Edge{b.centre - by, b.tangent_x, b.half_x},
                                  Edge{b.centre + by, -b.tangent_x, b.half_x},
                                  Edge{b.centre - bx, -b.tangent_y, b.half_y},
                                  Edge{b.centre + bx, b.tangent_y, b.half_y}};
  for (std::size_t k = 0; k < 4; ++k) {
    const Edge& edge = edges[k];
    const Interval one = slab(edge, s1, corners_a.minus_minus, corners_a.plus_plus, epsilon);
    const Interval two = slab(edge, s2, corners_a.minus_minus, corners_a.plus_plus, epsilon);
    const F32x4 t_min = max(-edge.half_length, max(one.lower, two.lower));
    const F32x4 t_max = min(edge.half_length, min(one.upper, two.upper));

    // The ends in face B's coordinates, start at t_min and end at t_max along the travel.
    const U32x4& id = edge_info.edge_ids[k];
    EdgeEndpoints ends;
    switch (k) {
      case 0: ends = {{t_min, -b.half_y, id}, {t_max, -b.half_y, end_id(id)}}; break;
      case 1: ends = {{-t_min, b.half_y, id}, {-t_max, b.half_y, end_id(id)}}; break;
      case 2: ends = {{-b.half_x, -t_min, id}, {-b.half_x, -t_max, end_id(id)}}; break;
      default: ends = {{b.half_x, t_min, id}, {b.half_x, t_max, end_id(id)}}; break;
    }
    add_contacts_for_edge(ends, candidates, edge_info.pair_count, t_min, t_max, edge.half_length, epsilon,
                          edge_info.mask);
  }
}

}  // namespace phys_collision::collision_tasks::cuboid_cuboid_tester_helper

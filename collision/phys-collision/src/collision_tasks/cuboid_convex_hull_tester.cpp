/*
 * Builds up to four contacts a lane between a cuboid A and a convex hull B. The depth search gives
 * a normal from B towards A, and lanes parted by more than the margin drop out. The hull's face
 * along that normal is then clipped against the sides of the cuboid's facing face, and cuboid
 * corners over the hull's face are added. The reducer turns these candidates into contacts on B's
 * face, which a last step shared by the lanes moves onto A's surface. A lane whose hull face lies
 * nearly edge-on to the normal gets the search's single contact instead.
 */
#include "phys_collision/collision_tasks/cuboid_convex_hull_tester.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "phys_collision/collision_tasks/convex_hull_tester_steps.hpp"
#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/cuboid_face_init_config.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/candidate_scalars_reducer.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using Eigen::Vector3f;
using manifold_candidate_helper::CandidateScalarsReducer;
namespace steps = convex_hull_tester_steps;

namespace {

/// The cuboid face that faces B, in B's stored frame.
struct FacingCuboidFace {
  Vec3x4 normal;
  Vec3x4 centre;
  std::array<Vec3x4, 4> corners;
  std::array<Vec3x4, 4> edge_directions;
};

// The face is the one whose axis lies closest to n, with x winning ties, then y. Its normal is
// turned against n, since n points away from B: for unrotated axes and n = (0.6, 0, -0.8) it is
// +Z.
FacingCuboidFace facing_face_outline(const common::Mat3x4& axes, const Vec3x4& half_extents, const Vec3x4& centre,
                                     const Vec3x4& n) {
  const F32x4 cx = abs(dot(n, axes.col0));
  const F32x4 cy = abs(dot(n, axes.col1));
  const F32x4 cz = abs(dot(n, axes.col2));
  const F32x4 largest = max(cx, max(cy, cz));
  const M32x4 x_face = cx == largest;
  const M32x4 y_face = ~x_face & (cy == largest);
  constexpr auto config = cuboid_cuboid_tester_helper::CuboidFaceInitConfig::cuboid_cylinder();
  const auto tangents = config.get_x_y_tangent({axes.col0, axes.col1, axes.col2}, x_face, y_face);
  const auto half = config.get_half_span_xyz(half_extents, x_face, y_face);
  const Vec3x4 axis = select(x_face, axes.col0, select(y_face, axes.col1, axes.col2));
  const M32x4 flip = dot(n, axis) > F32x4();
  FacingCuboidFace face;
  face.normal = select(flip, -axis, axis);
  // Only one tangent turns with the normal, which keeps the handedness of the three; the side
  // planes built from the edges would otherwise point inwards.
  const Vec3x4 tx = select(flip, -tangents.tangent_x, tangents.tangent_x);
  const Vec3x4& ty = tangents.tangent_y;
  face.centre = centre + face.normal * half.half_n;
  const Vec3x4 hx = tx * half.half_x;
  const Vec3x4 hy = ty * half.half_y;
  face.corners = {face.centre - hx - hy, face.centre + hx - hy, face.centre + hx + hy, face.centre - hx + hy};
  // Direction k runs along the edge that starts at corner k, so the clipping can pair the two by
  // index.
  face.edge_directions = {tx, ty, -tx, -ty};
  return face;
}

/// B's representative face of a lane that clips.
struct LaneFace {
  std::uint32_t face = 0;
  Vector3f normal = Vector3f::Zero();
};

}  // namespace

void PairWideTest<shapes::CuboidWide, shapes::ConvexHullWide>::test(
    const shapes::CuboidWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const auto& container = steps::require_container(context.shape_container, "container must be Some");
  const common::Mat3x4 rotation_a = common::Mat3x4::from_quaternion(context.orientation_a);
  const steps::HullFrame frame = steps::hull_frame(b, context, container, "hull must exist");
  const common::Mat3x4 rotation = common::transpose_mul(frame.rotation_b, rotation_a);

  const Vec3x4& half = a.half_extents;
  // The smaller shape sets the tolerances: half extents (0.1, 0.2, 0.5) against a hull size of 0.3
  // give 0.3.
  const F32x4 scale = min(max(half.x, max(half.y, half.z)), frame.size_b);
  const F32x4 margin = context.speculative_margin;
  const tootbird::StallCheck stall{-margin + 1e-4f * scale, 4};
  const auto config = steps::refiner_config(frame.active, margin, 1e-8f * scale, container, true, stall);
  const tootbird::RelativePose<common::Mat3x4> pose{frame.position_a, rotation};
  // The hull is passed first, so witness_on_a is a point of B, not of the cuboid.
  const tootbird::TootbirdResult refined = tootbird::find_minimum_depth(b, a, pose, frame.initial_normal, config);

  const M32x4 tested = frame.active & ~(-margin > refined.depth);
  if (!tested.any()) return;
  const FacingCuboidFace cuboid = facing_face_outline(rotation, half, frame.position_a, refined.normal);

  // First pass: B's faces, the fallback lanes and the candidate limit.
  std::array<LaneFace, 4> faces{};
  M32x4 fallback;
  std::size_t largest_face = 0;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (!tested.lane(lane)) continue;
    const auto& hull = steps::find_hull(container, b.ids[lane], "hull must exist");
    const Vector3f n = refined.normal.lane(lane);
    const auto [face, f_n] = hull.pick_representative_face(n, refined.witness_on_a.lane(lane), 1e-5f * scale[lane]);
    // Points are later slid along n onto this face, by their distance to it divided by this dot
    // product. At 0.1, about 84° between the normals, the slide is already ten times the distance.
    if (std::fabs(detail::dot3(n, f_n)) <= 0.1f) {
      fallback.set(lane, true);
      continue;
    }
    faces[lane] = {face, f_n};
    largest_face = std::max(largest_face, hull.face_vertices(face).size());
  }
  const std::size_t limit = std::max<std::size_t>(8, largest_face);

  // Second pass: clip, collect and reduce lane by lane.
  CandidateScalarsReducer reducer{{}, manifold, 0, {}};
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (!tested.lane(lane) || fallback.lane(lane)) continue;
    const auto& hull = steps::find_hull(container, b.ids[lane], "hull must exist");
    const auto entries = steps::face_entries(hull, faces[lane].face, "empty face");
    const Vector3f f_n = faces[lane].normal;
    const Vector3f n = refined.normal.lane(lane);
    std::array<Vector3f, 4> corners, sides;
    for (std::size_t k = 0; k < 4; ++k) {
      corners[k] = cuboid.corners[k].lane(lane);
      // Points out of the cuboid's face and is perpendicular to n, so the clipping acts as if both
      // faces were seen along the normal.
      sides[k] = detail::cross3(n, cuboid.edge_directions[k].lane(lane));
    }

    const Vector3f origin = steps::face_vertex(hull, entries.back());
    const auto [t1, t2] = steps::orthonormal_tangents(f_n);
    auto& candidates = reducer.candidates;
    candidates.clear();
    const auto add = [&](const Vector3f& p, std::uint32_t id) {
      const Vector3f d = p - origin;
      // The t2, t1 order must match the basis handed to reduce, or the contacts would come out
      // mirrored.
      candidates.push_back({detail::dot3(t2, d), detail::dot3(t1, d), id, 0.0f});
    };

    std::array<float, 4> corner_outside{};
    // Starting from the last vertex makes the first pass cover the edge that closes the polygon.
    Vector3f previous = origin;
    std::uint32_t previous_id = steps::vertex_id(entries.back());
    for (const auto entry : entries) {
      const Vector3f current = steps::face_vertex(hull, entry);
      const std::uint32_t current_id = steps::vertex_id(entry);
      const Vector3f edge = current - previous;
      // The part of the edge inside all four sides is t_min to t_max. An edge from x = -2 to 2
      // over a face from -1 to 1 gets 0.25 and 0.75, that is x = -1 and x = 1.
      float t_min = -FLT_MAX;
      float t_max = FLT_MAX;
      for (std::size_t k = 0; k < 4; ++k) {
        const float num = detail::dot3(sides[k], corners[k] - previous);
        const float den = detail::dot3(sides[k], edge);
        if (den > 0.0f) {
          t_max = std::fmin(t_max, num / den);
        } else if (den < 0.0f) {
          t_min = std::fmax(t_min, num / den);
        } else if (num < 0.0f) {
          // The edge runs parallel to this side and outside it; with these values no later side
          // can reopen the range.
          t_min = FLT_MAX;
          t_max = -FLT_MAX;
        }
      }
      const float t_enter = std::fmax(t_min, 0.0f);
      const float t_exit = std::fmin(t_max, 1.0f);
      // The xor is the same whichever way the edge is walked, and the added vertex id tells its
      // two ends apart: 3 to 5 gives 1536, then 1541 for the exit and 1539 for the entry.
      const std::uint32_t edge_id = (current_id ^ previous_id) << 8;
      if (t_exit >= t_enter && candidates.size() < limit) add(previous + t_exit * edge, edge_id + current_id);
      // An entry at 0 is the edge's start vertex, which belongs to the edge before it, so an edge
      // wholly inside adds just its end.
      if (t_enter < t_exit && t_enter > 0.0f) add(previous + t_enter * edge, edge_id + previous_id);

      const Vector3f outward = detail::cross3(edge, n);
      for (std::size_t k = 0; k < 4; ++k) {
        // Stays 0 for a corner inside or on every edge. The values are scaled by edge length, so
        // only their sign means anything.
        corner_outside[k] = std::fmax(corner_outside[k], detail::dot3(corners[k] - previous, outward));
      }
      previous = current;
      previous_id = current_id;
    }

    const float facing = std::fmin(std::fmax(detail::dot3(n, f_n), -1.0f), 1.0f);
    for (std::size_t k = 0; k < 4 && candidates.size() < limit; ++k) {
      if (corner_outside[k] > 0.0f) continue;
      // Slides the corner along n into the face's plane: a corner 0.1 below it with facing 0.5
      // gives lambda = -0.2 and moves 0.2 along n.
      const float lambda = detail::dot3(corners[k] - origin, f_n) / facing;
      add(corners[k] - lambda * n, static_cast<std::uint32_t>(k));
    }
    // Faces that do not overlap along n still leave the reducer one point to work with.
    if (candidates.empty()) add(refined.witness_on_a.lane(lane), 0);

    const Vector3f f_a = cuboid.normal.lane(lane);
    reducer.lane = lane;
    reducer.pose = {context.orientation_b.lane(lane), context.offset_b.lane(lane)};
    // Dividing makes the vector's dot product with n equal 1. The divisor cannot near zero: the
    // chosen axis has the largest share of a unit normal, at least 0.577.
    reducer.reduce(f_a / detail::dot3(f_a, n), cuboid.centre.lane(lane), {origin, t2, t1}, scale[lane], -margin[lane]);
  }

  // Face-frame points leave out the shift and sit on B's face: move them onto A's.
  const Vec3x4 normal = frame.rotation_b.apply(refined.normal);
  const Vec3x4 shift = frame.rotation_b.apply(frame.shift);
  manifold.normal = normal;
  for (std::size_t slot = 0; slot < 4; ++slot)
    manifold.offsets[slot] = manifold.offsets[slot] + shift - normal * manifold.depths[slot];

  // Must follow the loop above: this offset already holds the shift and the step onto A, which the
  // loop would apply a second time.
  if (fallback.any()) {
    const Vec3x4 single = steps::refined_contact_offset(frame, refined, normal, context.offset_b);
    steps::write_single_contact(manifold, fallback, single, refined.depth, margin, 4);
  }
}

}  // namespace phys_collision::collision_tasks::traits

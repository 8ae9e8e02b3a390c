/*
 * Builds contacts for up to four cuboid pairs at once, one pair per SIMD lane. The separating axis
 * search runs in A's frame, and a lane whose overlap is below minus the speculative margin is
 * masked out. The axis then becomes a world normal from B to A, which picks the best aligned face
 * of either cuboid. Candidates are gathered in the 2D coordinates of B's face, first B's edges
 * clipped to A's face, then A's corners projected onto B's. They get depths against A's face plane
 * and are reduced to at most four contacts.
 */
#include "phys_collision/collision_tasks/cuboid_cuboid_tester.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "phys_collision/collision_tasks/common.hpp"
#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/cuboid_face_init_config.hpp"
#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/face_clipping.hpp"
#include "phys_collision/collision_tasks/cuboid_cuboid_tester_helper/separating_axis.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using namespace cuboid_cuboid_tester_helper;
using manifold_candidate_helper::U32x4;

namespace {

constexpr CuboidFaceInitConfig CONFIG = CuboidFaceInitConfig::cuboid_cuboid();

/// The chosen face of one cuboid and the feature weights (x → 1, y → 4, z → 16) of the
/// axes along its tangent_x, tangent_y and normal.
struct ChosenFace {
  CuboidFace face;
  U32x4 weight_tx{};
  U32x4 weight_ty{};
  U32x4 weight_n{};
};

// Gives an axis its own base-4 digit, so a weight multiplied by up to 3 never carries into the
// next axis and different multipliers give different sums.
std::uint32_t axis_weight(std::uint8_t axis) { return 1u << (2u * axis); }

/// The face of the cuboid (axes, half extents, centre) whose axis is best aligned with
/// n (ties: x, then y, then z). `flip(n·axis)` says per lane whether the face normal is
/// −axis rather than the axis (tangent_x is negated with it).
template <class Flip>
ChosenFace choose_face(const AxesX4& axes, const Vec3x4& half_extents, const Vec3x4& centre, const Vec3x4& n,
                       Flip flip) {
  const F32x4 dx = dot(n, axes[0]);
  const F32x4 dy = dot(n, axes[1]);
  const F32x4 dz = dot(n, axes[2]);
  const M32x4 x_face = (abs(dx) >= abs(dy)) & (abs(dx) >= abs(dz));
  // Excluding x_face keeps the two masks disjoint, and a lane with neither set is a z face. Dot
  // products (0.6, −0.6, 0.5) give the x face.
  const M32x4 y_face = ~x_face & (abs(dy) >= abs(dz));
  const Vec3x4 axis = select(x_face, axes[0], select(y_face, axes[1], axes[2]));
  const F32x4 along = select(x_face, dx, select(y_face, dy, dz));
  const M32x4 negate = flip(along);

  const FaceTangents tangents = CONFIG.get_x_y_tangent(axes, x_face, y_face);
  const FaceHalfSpan span = CONFIG.get_half_span_xyz(half_extents, x_face, y_face);
  ChosenFace chosen;
  // Normal and tangent_x turn together while tangent_y stays, so the handedness of the three
  // vectors is the same for both signs. The face centre is built from the turned normal and has to
  // come after it.
  chosen.face.normal = select(negate, -axis, axis);
  chosen.face.tangent_x = select(negate, -tangents.tangent_x, tangents.tangent_x);
  chosen.face.tangent_y = tangents.tangent_y;
  chosen.face.half_x = span.half_x;
  chosen.face.half_y = span.half_y;
  chosen.face.half_n = span.half_n;
  chosen.face.centre = centre + chosen.face.normal * span.half_n;
  for (std::size_t i = 0; i < 4; ++i) {
    // Start of the face's pair in the axis table. Halving it gives back the axis number of the
    // normal, so a y face has first = 2 and normal weight 4.
    const std::size_t first = x_face.lane(i) ? 0 : y_face.lane(i) ? 2 : 4;
    chosen.weight_tx[i] = axis_weight(CONFIG.axes[first]);
    chosen.weight_ty[i] = axis_weight(CONFIG.axes[first + 1]);
    chosen.weight_n[i] = axis_weight(static_cast<std::uint8_t>(first / 2));
  }
  return chosen;
}

/// Per lane f(wT_x, wT_y, wN).
template <class F>
U32x4 ids(const ChosenFace& face, F f) {
  U32x4 result{};
  for (std::size_t i = 0; i < 4; ++i) result[i] = f(face.weight_tx[i], face.weight_ty[i], face.weight_n[i]);
  return result;
}

/// Largest of the three half extents.
F32x4 largest(const Vec3x4& h) { return max(h.x, max(h.y, h.z)); }

}  // namespace

void PairWideTest<shapes::CuboidWide, shapes::CuboidWide>::test(
    const shapes::CuboidWide& a, const shapes::CuboidWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const common::Mat3x4 ra = common::Mat3x4::from_quaternion(context.orientation_a);
  const common::Mat3x4 rb = common::Mat3x4::from_quaternion(context.orientation_b);
  const AxesX4 axes_a{ra.col0, ra.col1, ra.col2};
  const AxesX4 axes_b{rb.col0, rb.col1, rb.col2};
  const common::Mat3x4 b_in_a = common::transpose_mul(ra, rb);
  // B's offset and axes are expressed in A's frame, where A's own axes are the unit vectors, so
  // the axis found has to be rotated back with ra.
  const RelativePose relative{ra.apply_transpose(context.offset_b), {b_in_a.col0, b_in_a.col1, b_in_a.col2}};
  const SeparatingAxis separating = calculate_separating_axis(a.half_extents, b.half_extents, relative);

  const F32x4 min_depth = -context.speculative_margin;
  const std::size_t pair_count = context.pair_count;
  // With a margin of 0.1, a gap of 0.05 (depth −0.05) stays active and a gap of 0.2 does not.
  const M32x4 active = common::lanes_below(pair_count) & (separating.depth >= min_depth);
  if (!active.any()) {
    manifold.clear_exists();
    return;
  }

  // The normal from B towards A: the axis turned away from B's centre.
  const Vec3x4 axis = select(dot(separating.axis, relative.offset) > F32x4(), -separating.axis, separating.axis);
  const Vec3x4 n = ra.apply(axis);
  manifold.normal = n;

  const F32x4 zero;
  // A sits at the origin and B at offset_b, so positions are relative to A's centre in world
  // orientation. A's face is turned against n and B's along it, which makes the two faces look at
  // each other.
  const ChosenFace face_a = choose_face(axes_a, a.half_extents, Vec3x4{}, n, [&](F32x4 along) { return along > zero; });
  const ChosenFace face_b =
      choose_face(axes_b, b.half_extents, context.offset_b, n, [&](F32x4 along) { return along < zero; });
  const F32x4 scale = min(largest(a.half_extents), largest(b.half_extents));

  FaceCandidates candidates;
  candidates.clear();
  EdgeInfo edges;
  edges.mask = active;
  edges.scale = scale;
  edges.pair_count = pair_count;
  // With tangent weights 1 and 4 and normal weight 16 the four ids are 54, 62, 57 and 59; clipping
  // adds 64 for an edge's end point.
  edges.edge_ids = {ids(face_b, [](auto tx, auto ty, auto wn) { return 2 * tx + ty + 3 * wn; }),
                    ids(face_b, [](auto tx, auto ty, auto wn) { return 2 * tx + 3 * ty + 3 * wn; }),
                    ids(face_b, [](auto tx, auto ty, auto wn) { return 2 * ty + tx + 3 * wn; }),
                    ids(face_b, [](auto tx, auto ty, auto wn) { return 2 * ty + 3 * tx + 3 * wn; })};
  const FaceCorners corners_a = face_corners(face_a.face);
  edges_of_face_b_clip_face_a({face_a.face, face_b.face, n}, corners_a, edges, candidates);

  // A's corners projected onto B's face; ids are complements, never equal to an edge id.
  const F32x4 facing = dot(face_b.face.normal, n);
  const F32x4 inv_denominator =
      select(abs(facing) > F32x4::splat(1e-10f), 1.0f / facing, F32x4::splat(std::numeric_limits<float>::max()));
  const AddVertexContext onto_b{face_b.face, n, candidates};
  // Corners go in after the edges because add_vertex rejects a lane that already holds eight
  // candidates, while the edge step adds up to two per edge without checking for room.
  add_vertex(corners_a.minus_minus, onto_b, ids(face_a, [](auto, auto, auto wn) { return ~wn; }), pair_count,
             inv_denominator, active);
  add_vertex(corners_a.plus_minus, onto_b, ids(face_a, [](auto, auto ty, auto wn) { return ~(wn + ty); }), pair_count,
             inv_denominator, active);
  add_vertex(corners_a.minus_plus, onto_b, ids(face_a, [](auto tx, auto, auto wn) { return ~(wn + tx); }), pair_count,
             inv_denominator, active);
  add_vertex(corners_a.plus_plus, onto_b, ids(face_a, [](auto tx, auto ty, auto wn) { return ~(wn + tx + ty); }),
             pair_count, inv_denominator, active);

  // depth = nA·(P − cA)/(nA·n) for P = cB + x·tx_B + y·ty_B: the plane point relative to cB.
  const manifold_candidate_helper::CandidatePlane plane{face_a.face.normal, face_a.face.centre - face_b.face.centre,
                                                        face_b.face.tangent_x, face_b.face.tangent_y};
  const manifold_candidate_helper::DepthScan scan =
      candidates.calculate_depths_and_get_max_count(plane, n, pair_count, min_depth);
  // Reduction works on the depths the scan has just computed, and the loop below reads its picks
  // from entries 0 to 3.
  candidates.reduce_by_make_max_area(min_depth, scale, manifold.contact_exists, scan.scan_count, scan.counts);

  for (std::size_t slot = 0; slot < 4; ++slot) {
    const manifold_candidate_helper::CandidateEntry& chosen = candidates.entries[slot];
    // Subtracting n·depth moves the point from B's face onto A's face plane. For n = +y, A's face
    // at y = −1 and B's at y = −0.9, depth is (−0.1)/(−1) = 0.1 and the offset gets y = −1.
    manifold.offsets[slot] = face_b.face.centre + face_b.face.tangent_x * chosen.x +
                             face_b.face.tangent_y * chosen.y - n * chosen.depth;
    manifold.depths[slot] = chosen.depth;
    manifold.feature_ids[slot] = chosen.feature_id;
  }

  // n/|n| where that is finite, else (0, 1, 0).
  const F32x4 length_squared = dot(n, n);
  const F32x4 length = sqrt(length_squared);
  const M32x4 usable =
      (length_squared > zero) & (abs(1.0f / length) < F32x4::splat(std::numeric_limits<float>::infinity()));
  manifold.normal = select(usable, common::divide(n, length), Vec3x4{zero, F32x4::splat(1.0f), zero});
}

}  // namespace phys_collision::collision_tasks::traits

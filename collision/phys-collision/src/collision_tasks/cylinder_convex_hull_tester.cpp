/*
 * Builds contacts between cylinders and convex hulls in the hull's frame. A four-lane search finds
 * the normal of least depth, pointing from the hull to the cylinder; each lane then picks a hull
 * face and goes one of three ways. A normal near the cylinder's axis clips the face outline
 * against the cap circle, one nearer the side clips a line along the cylinder by the face, and a
 * face almost edge-on to the normal falls back to a single contact from the search. The shared
 * steps at the end rotate the normal and shift the offsets, and must run before the fallback
 * contacts are written.
 */
#include "phys_collision/collision_tasks/cylinder_convex_hull_tester.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "collision_tasks/tester_basics.hpp"
#include "phys_collision/collision_tasks/convex_hull_tester_steps.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/candidate_scalars_reducer.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/interior_points.hpp"
#include "tarven_utils/fault.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using tester_basics::cross2;
using Eigen::Vector2f;
using Eigen::Vector3f;
using manifold_candidate_helper::CandidateScalarsReducer;
namespace steps = convex_hull_tester_steps;

namespace {

/// The largest number of face entries of the hulls of lanes 0 … pair_count − 1.
std::size_t largest_face_entry_count(const shapes::ConvexHullWide& hulls,
                                     const shapes::container::ShapeContainer& container, std::size_t pair_count) {
  // Stays 0 when pair_count is 0; the caller's lower bound of four covers that case.
  std::size_t largest = 0;
  for (std::size_t lane = 0; lane < std::min<std::size_t>(pair_count, 4); ++lane) {
    const auto& hull = steps::find_hull(container, hulls.ids[lane], "invalid shape id");
    largest = std::max(largest, hull.face_vertex_indices().size());
  }
  return largest;
}

}  // namespace

void PairWideTest<shapes::CylinderWide, shapes::ConvexHullWide>::test(
    const shapes::CylinderWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const auto& container =
      steps::require_container(context.shape_container, "ShapeContainer is required for ConvexHullWide");
  if (context.pair_count >= (std::size_t{1} << 31)) tarven_utils::fault("pair_count must in range");
  const common::Mat3x4 rotation_a = common::Mat3x4::from_quaternion(context.orientation_a);
  const steps::HullFrame frame = steps::hull_frame(b, context, container, "hull must exist");
  const common::Mat3x4 rotation = common::transpose_mul(frame.rotation_b, rotation_a);

  const F32x4 h = a.half_height;
  // The size of the smaller shape, so that the search and face-picking tolerances also suit a
  // small cylinder on a large hull.
  const F32x4 scale = min(max(h, a.radius), frame.size_b);
  const F32x4 margin = context.speculative_margin;
  const auto config = steps::refiner_config(frame.active, margin, 1e-5f * scale, container, false);
  const tootbird::RelativePose<common::Mat3x4> pose{frame.position_a, rotation};
  const tootbird::TootbirdResult refined = tootbird::find_minimum_depth(b, a, pose, frame.initial_normal, config);

  const M32x4 tested = frame.active & ~(-margin > refined.depth);
  // Leaves the manifold exactly as it was passed in.
  if (!tested.any()) return;

  // Cap and side geometry, four lanes at once.
  const Vec3x4& n = refined.normal;
  const Vec3x4& x_axis = rotation.col0;
  const Vec3x4& y_axis = rotation.col1;
  const Vec3x4& z_axis = rotation.col2;
  const F32x4 along_axis = dot(n, y_axis);
  const M32x4 cap_lane = abs(along_axis) > F32x4::splat(0.70710677f);
  // n points from the hull to the cylinder, so a positive product means the cap at −h faces the
  // hull.
  const Vec3x4 cap_centre = select(along_axis > F32x4(), frame.position_a - y_axis * h, frame.position_a + y_axis * h);
  // The witness lies on the hull, the first shape given to the search. Going back along n by the
  // depth reaches the cylinder's deepest point.
  const Vec3x4 deepest = refined.witness_on_a - n * refined.depth;
  const Vec3x4 deepest_in_a = rotation.apply_transpose(deepest - frame.position_a);
  const auto cap_points =
      manifold_candidate_helper::generate_interior_points(a, rotation.apply_transpose(n), deepest_in_a);
  // Dropping the axial part puts t = 0 at the cylinder's middle, so the side line covers t from
  // −half to half.
  const Vec3x4 side_point = deepest - y_axis * dot(deepest - frame.position_a, y_axis);

  const std::size_t limit = std::max<std::size_t>(4, 2 * largest_face_entry_count(b, container, context.pair_count));

  M32x4 fallback;
  CandidateScalarsReducer reducer{{}, manifold, 0, {}};
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (!tested.lane(lane)) continue;
    const auto& hull = steps::find_hull(container, b.ids[lane], "invalid hull id");
    const Vector3f normal = n.lane(lane);
    const float s = scale[lane];
    const auto [face, f_n] = hull.pick_representative_face(normal, refined.witness_on_a.lane(lane), 1e-3f * s);
    const float facing = detail::dot3(normal, f_n);
    // Depths along n are divided by facing, so a face nearly parallel to n would magnify errors
    // more than tenfold. Such lanes wait for the single contact written at the end.
    if (std::fabs(facing) <= 0.1f) {
      fallback.set(lane, true);
      continue;
    }
    const auto entries = steps::face_entries(hull, face, "empty face");
    const Vector3f last = steps::face_vertex(hull, entries.back());
    const Vector3f axis = y_axis.lane(lane);
    const float half = h[lane];

    if (!cap_lane.lane(lane)) {
      // Side: the line through the deepest point along the axis, clipped by the face.
      const Vector3f start = side_point.lane(lane);
      const auto range = steps::select_range_on_segment_vs_hull_face(axis, start, normal, hull, entries, half);
      // std::fmax returns its other argument for NaN, so a 0/0 ratio ends at −half and not in the
      // manifold. With half = 1, ratios 3 and −0.4 give t_a = 1 and t_b = −0.4.
      const float t_a = std::fmin(std::fmax(range.num_max / range.den_max, -half), half);
      const float t_b = std::fmin(std::fmax(range.num_min / range.den_min, -half), half);
      const Eigen::Quaternionf q_b = context.orientation_b.lane(lane);
      const Vector3f offset_b = context.offset_b.lane(lane);
      const auto write = [&](std::size_t slot, float t) {
        const Vector3f q = start + t * axis;
        manifold.offsets[slot].set_lane(lane, q_b * q + offset_b);
        // Solves f_n·(q + depth·n − last) = 0, the distance along n from the cylinder to the face
        // plane. With n = f_n = (0, 1, 0), last at height 1 and q at 0.9 it is 0.1.
        manifold.depths[slot].set(lane, detail::dot3(f_n, last - q) / facing);
        manifold.feature_ids[slot][lane] = static_cast<std::uint32_t>(slot);
        manifold.contact_exists[slot].set(lane, true);
      };
      write(0, t_a);
      // A range that is tiny or reversed keeps only the first contact.
      if (t_a - t_b > 1e-3f * half) write(1, t_b);
      continue;
    }

    // Cap: the face carried along n onto the cap plane, in cap coordinates.
    const Vector3f centre = cap_centre.lane(lane);
    const Vector3f cap_x = x_axis.lane(lane);
    const Vector3f cap_y = z_axis.lane(lane);
    const float n_axis = along_axis[lane];
    const auto on_cap = [&](const Vector3f& v) {
      // n_axis can't vanish here, since cap lanes have |n·axis| above 0.7071.
      const Vector3f p = v - (detail::dot3(v - centre, axis) / n_axis) * normal - centre;
      return Vector2f(detail::dot3(cap_x, p), detail::dot3(cap_y, p));
    };
    std::array<Vector2f, 4> points;
    for (std::size_t k = 0; k < 4; ++k) points[k] = {cap_points.x[k][lane], cap_points.z[k][lane]};
    std::array<bool, 4> outside{};
    // The face loop, projected into the cap's x and z, turns the other way when n changes sides
    // along the axis. This factor keeps one outside test valid for both caps.
    const float winding = n_axis > 0.0f ? -1.0f : 1.0f;
    const float r = a.radius[lane];

    auto& candidates = reducer.candidates;
    candidates.clear();
    const auto add = [&](const Vector2f& p, std::uint32_t id) { candidates.push_back({p.x(), p.y(), id, 0.0f}); };
    Vector2f previous = on_cap(last);
    std::uint32_t previous_id = steps::vertex_id(entries.back());
    for (const auto entry : entries) {
      const Vector2f current = on_cap(steps::face_vertex(hull, entry));
      const std::uint32_t current_id = steps::vertex_id(entry);
      const Vector2f d = current - previous;
      // |previous + t·d|² = r²: t = (−b ± √(b² − a·c))/a.
      const float qa = d.dot(d);
      const float qb = d.dot(previous);
      const float qc = previous.dot(previous) - r * r;
      const float disc = qb * qb - qa * qc;
      if (disc >= 0.0f) {
        // With r = 1, an edge from (−2, 0) to (2, 0) has qa = 16, qb = −8, qc = 3 and disc = 16,
        // so mid = 0.5, reach = 0.25 and the cuts are at t = 0.25 and 0.75.
        const float mid = -qb / qa;
        const float reach = std::sqrt(disc) / qa;
        const bool point_edge = std::fabs(qa) < 1e-12f;
        const float t_enter = std::fmax(point_edge ? mid : mid - reach, 0.0f);
        const float t_exit = std::fmin(point_edge ? mid : mid + reach, 1.0f);
        // The exclusive or is the same in both edge directions, and the added vertex id tells the
        // two ends apart: ids 3 then 5 give 1536, so the exit is 1541 and the entry 1539.
        const std::uint32_t edge_id = (current_id ^ previous_id) << 8;
        if (t_exit >= t_enter && candidates.size() < limit) add(previous + t_exit * d, edge_id + current_id);
        // A start inside the circle gives t_enter = 0 and is skipped, as the edge ending at that
        // vertex adds it with t_exit = 1.
        if (t_enter < t_exit && t_enter > 0.0f && candidates.size() < limit) {
          add(previous + t_enter * d, edge_id + previous_id);
        }
      }
      for (std::size_t k = 0; k < 4; ++k) {
        if (winding * cross2(points[k] - previous, d) > 0.0f) outside[k] = true;
      }
      previous = current;
      previous_id = current_id;
    }
    for (std::size_t k = 0; k < 4 && candidates.size() < limit; ++k) {
      // When the face covers the whole cap, no edge cuts the circle and these points are the only
      // candidates.
      if (!outside[k]) add(points[k], static_cast<std::uint32_t>(k));
    }
    if (candidates.empty()) continue;

    reducer.lane = lane;
    reducer.pose = {context.orientation_b.lane(lane), context.offset_b.lane(lane)};
    // Scaling −f_n by 1/facing makes its dot product with (p − last) the depth along n, the same
    // measure the side branch uses.
    reducer.reduce(-f_n / facing, last, {centre, detail::normalized3(cap_x), detail::normalized3(cap_y)}, s,
                   -margin[lane]);
  }

  const Vec3x4 normal = frame.rotation_b.apply(refined.normal);
  const Vec3x4 shift = frame.rotation_b.apply(frame.shift);
  manifold.normal = normal;
  for (std::size_t slot = 0; slot < 4; ++slot) {
    if (manifold.contact_exists[slot].any()) manifold.offsets[slot] = manifold.offsets[slot] + shift;
  }
  // Written after the loop above so that the shift is not added to these offsets.
  if (fallback.any()) {
    const Vec3x4 single = steps::refined_contact_offset(frame, refined, normal, context.offset_b);
    steps::write_single_contact(manifold, fallback, single, refined.depth, margin, 4);
  }
}

}  // namespace phys_collision::collision_tasks::traits

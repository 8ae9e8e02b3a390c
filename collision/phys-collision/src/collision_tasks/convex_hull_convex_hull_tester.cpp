#include "phys_collision/collision_tasks/convex_hull_convex_hull_tester.hpp"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "phys_collision/collision_tasks/convex_hull_tester_steps.hpp"
#include "phys_collision/collision_tasks/manifold_candidate_helper/candidate_scalars_reducer.hpp"
#include "phys_collision/small_vector.hpp"
#include "tarven_utils/fault.hpp"
#include "vec3_ops.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;
using Eigen::Vector3f;
using manifold_candidate_helper::CandidateScalarsReducer;
namespace steps = convex_hull_tester_steps;

namespace {

/// Hull pairs merge a little wider than the other pairs of the reducer, and a sliver of
/// a deep overlap (points spread over less than 3 % of its depth) is one contact: mesh
/// robots whose link hulls overlap across their joints otherwise keep four near-equal
/// rows a pair, while faces resting on faces keep their corners.
constexpr float HULL_MERGE_FRACTION = 0.1f;
constexpr float HULL_SLIVER_FRACTION = 0.03f;

/// An overlap at least HULL_SUNK_FRACTION times the smaller hull's own length ∛V deep has
/// sunk that hull into the other (a finger's hull swung into its palm's): the faces
/// clipped there are a cut through it, not a patch that bears anything, and their
/// near-equal rows, stiff against turning about that cut, hold the hull where it is, as
/// deep, for as long as the pair lasts. One contact at the patch's mean pushes it out
/// along the normal as a single point would. Links jammed since their first pose (up to
/// 1.13·∛V deep on a real arm) keep their points.
constexpr float HULL_SUNK_FRACTION = 1.2f;

/// The reducer's patch radius for a lane: infinite, so that the patch is one contact,
/// where the overlap has sunk the smaller hull; else none.
float sunk_patch_radius(const shapes::convex_hull::ConvexHull& a, const shapes::convex_hull::ConvexHull& b,
                        float depth) {
  const float length = std::cbrt(std::fmin(a.volume(), b.volume()));
  const bool sunk = length > 0.0f && depth >= HULL_SUNK_FRACTION * length;
  return sunk ? std::numeric_limits<float>::infinity() : 0.0f;
}

/// The hulls of a call's lanes, looked up once, with their shifts (zero without one) and
/// centres of mass; zeros past the pair count.
struct LaneHulls {
  std::array<const shapes::convex_hull::ConvexHull*, 4> hulls{};
  Vec3x4 shift;
  Vec3x4 centre;
};

/// Faults with "invalid shape id" where a lane's id does not resolve. The hull set is
/// looked up once for the four lanes (a map lookup each otherwise).
LaneHulls lane_hulls(const shapes::ConvexHullWide& wide, const shapes::container::ShapeContainer& container,
                     std::size_t pair_count) {
  LaneHulls out;
  const auto* set = container.find_set<shapes::convex_hull::ConvexHull>();
  for (std::size_t lane = 0; lane < std::min<std::size_t>(pair_count, 4); ++lane) {
    const shapes::convex_hull::ConvexHull* hull = set == nullptr ? nullptr : set->get(wide.ids[lane]);
    if (hull == nullptr) tarven_utils::fault("invalid shape id");
    out.hulls[lane] = hull;
    out.shift.set_lane(lane, hull->shift().value_or(Vector3f::Zero()));
    out.centre.set_lane(lane, hull->center_of_mass());
  }
  return out;
}

/// The size estimate of each lane's hull, zero past the pair count.
F32x4 lane_sizes(const LaneHulls& lanes) {
  F32x4 sizes;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (lanes.hulls[lane] != nullptr) sizes.set(lane, steps::size_estimate(*lanes.hulls[lane]));
  }
  return sizes;
}

/// A call's four pairs placed for their depth search in B's stored frame (see the header):
/// the lanes' hulls, A's placement and the initial normal.
struct HullPairPlacement {
  LaneHulls lanes_a;
  LaneHulls lanes_b;
  common::Mat3x4 rotation_b;
  /// R = R_Bᵀ·R_A.
  common::Mat3x4 rotation;
  Vec3x4 position_a;
  Vec3x4 initial;
};

HullPairPlacement hull_pair_placement(const shapes::ConvexHullWide& a, const shapes::ConvexHullWide& b,
                                      const PairTestContext& context) {
  const auto& container =
      steps::require_container(context.shape_container, "ShapeContainer is required for ConvexHullWide");
  const LaneHulls lanes_a = lane_hulls(a, container, context.pair_count);
  const LaneHulls lanes_b = lane_hulls(b, container, context.pair_count);
  const common::Mat3x4 rotation_b = common::Mat3x4::from_quaternion(context.orientation_b);
  const common::Mat3x4 rotation =
      common::transpose_mul(rotation_b, common::Mat3x4::from_quaternion(context.orientation_a));
  const Vec3x4 position_a = -tootbird::detail::rotate_inverse(context.orientation_b, context.offset_b) +
                            rotation.apply(lanes_a.shift) - lanes_b.shift;
  const Vec3x4 centre_a = position_a + rotation.apply(lanes_a.centre);
  return {lanes_a, lanes_b, rotation_b, rotation, position_a,
          common::normalize_or(centre_a - lanes_b.centre, 1e-8f, Vec3x4{F32x4::splat(1.0f), F32x4(), F32x4()})};
}

/// The search's hulls: its A is B's hull.
tootbird::HullPairLanes search_hulls(const HullPairPlacement& placement, const PairTestContext& context) {
  return {placement.lanes_b.hulls, placement.lanes_a.hulls, context.hull_answers};
}

/// A vertex of A's face in B's frame, the side normal of the edge that ends at it,
/// and the largest distance outside any side plane of B's face seen so far.
struct FaceRecord {
  Vector3f position;
  Vector3f side;
  float outside;
};

}  // namespace

M32x4 PairWideTest<shapes::ConvexHullWide, shapes::ConvexHullWide>::parted_at_start(
    const shapes::ConvexHullWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context) {
  const HullPairPlacement placement = hull_pair_placement(a, b, context);
  const tootbird::RelativePose<common::Mat3x4> pose{placement.position_a, placement.rotation};
  return tootbird::parted_by_first_bound(search_hulls(placement, context), pose, placement.initial,
                                         common::lanes_below(context.pair_count), -context.speculative_margin);
}

void PairWideTest<shapes::ConvexHullWide, shapes::ConvexHullWide>::test(
    const shapes::ConvexHullWide& a, const shapes::ConvexHullWide& b, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const HullPairPlacement placement = hull_pair_placement(a, b, context);
  const LaneHulls& lanes_a = placement.lanes_a;
  const LaneHulls& lanes_b = placement.lanes_b;
  const common::Mat3x4& rotation_b = placement.rotation_b;
  const common::Mat3x4& rotation = placement.rotation;
  const Vec3x4& position_a = placement.position_a;
  const Vec3x4& shift_b = lanes_b.shift;
  const M32x4 active = common::lanes_below(context.pair_count);
  const F32x4 scale = min(lane_sizes(lanes_a), lane_sizes(lanes_b));
  const F32x4 margin = context.speculative_margin;

  const auto& container = *context.shape_container;
  const auto config = steps::refiner_config(active, margin, 1e-5f * scale, container, false);
  const tootbird::RelativePose<common::Mat3x4> pose{position_a, rotation};
  const tootbird::HullPairLanes hulls = search_hulls(placement, context);
  const tootbird::TootbirdResult refined = tootbird::find_minimum_depth(b, a, pose, placement.initial, config, &hulls);

  const M32x4 tested = active & ~(-margin >= refined.depth);
  if (!tested.any()) return;

  M32x4 oblique;
  SmallVector<FaceRecord, 32> records;
  CandidateScalarsReducer reducer{{}, manifold, 0, {}, HULL_MERGE_FRACTION, HULL_SLIVER_FRACTION};
  for (std::size_t lane = 0; lane < 4; ++lane) {
    if (!tested.lane(lane)) continue;
    const auto& hull_a = *lanes_a.hulls[lane];
    const auto& hull_b = *lanes_b.hulls[lane];
    const Vector3f n = refined.normal.lane(lane);
    const Vector3f w = refined.witness_on_a.lane(lane);
    const float depth = refined.depth[lane];
    const float s = scale[lane];
    const float tau = 0.02f * s;
    const Eigen::Matrix3f r{{rotation.col0.x[lane], rotation.col1.x[lane], rotation.col2.x[lane]},
                            {rotation.col0.y[lane], rotation.col1.y[lane], rotation.col2.y[lane]},
                            {rotation.col0.z[lane], rotation.col1.z[lane], rotation.col2.z[lane]}};
    const Vector3f p_a = position_a.lane(lane);
    const Vector3f n_in_a = r.transpose() * n;
    const Vector3f deepest_on_a = r.transpose() * (w - depth * n - p_a);

    const auto [face_a, f_a] = hull_a.pick_representative_face(-n_in_a, deepest_on_a, 1e-5f * s);
    const auto [face_b, f_b] = hull_b.pick_representative_face(n, w, 1e-5f * s);
    if (std::fabs(detail::dot3(f_a, n_in_a)) <= 0.1f || std::fabs(detail::dot3(f_b, n)) <= 0.1f) {
      oblique.set(lane, true);
      continue;
    }
    const auto entries_a = steps::face_entries(hull_a, face_a, "empty face");
    const auto entries_b = steps::face_entries(hull_b, face_b, "empty face");

    records.clear();
    Vector3f before = r * steps::face_vertex(hull_a, entries_a.back()) + p_a;
    for (const auto entry : entries_a) {
      const Vector3f position = r * steps::face_vertex(hull_a, entry) + p_a;
      records.push_back({position, detail::cross3(n, position - before), -FLT_MAX});
      before = position;
    }

    const Vector3f origin = steps::face_vertex(hull_b, entries_b.back());
    const auto [t1, t2] = steps::orthonormal_tangents(f_b);
    const std::size_t count_a = entries_a.size();
    const std::size_t count_b = entries_b.size();
    const std::size_t limit = std::max({count_a, count_b, 2 * std::min(count_a, count_b)});
    auto& candidates = reducer.candidates;
    candidates.clear();
    const auto add = [&](const Vector3f& p, std::uint32_t id) {
      const Vector3f d = p - origin;
      candidates.push_back({detail::dot3(t1, d), detail::dot3(t2, d), id, 0.0f});
    };

    Vector3f previous = origin;
    std::uint32_t previous_id = steps::vertex_id(entries_b.back());
    for (const auto entry : entries_b) {
      const Vector3f current = steps::face_vertex(hull_b, entry);
      const std::uint32_t current_id = steps::vertex_id(entry);
      const Vector3f edge = current - previous;
      const Vector3f outward = detail::cross3(edge, n);
      float t_min = -FLT_MAX;
      float t_max = FLT_MAX;
      for (FaceRecord& record : records) {
        record.outside = std::fmax(record.outside, detail::dot3(outward, record.position - previous));
        const float num = detail::dot3(record.side, record.position - previous);
        const float den = detail::dot3(record.side, edge);
        if (den < 0.0f && num < t_min * den) {
          t_min = num / den;
        } else if (den > 0.0f && num < t_max * den) {
          t_max = num / den;
        } else if (den == 0.0f && num < 0.0f) {
          // The edge runs parallel to this side plane, wholly outside it.
          t_min = FLT_MAX;
          t_max = -FLT_MAX;
        }
      }
      if (t_min > 1.0f && t_min - 1.0f < tau) t_min = 1.0f;
      if (t_max < 0.0f && t_max > -tau) t_max = 0.0f;
      const float t_enter = std::fmax(t_min, 0.0f);
      const float t_exit = std::fmin(t_max, 1.0f);
      const std::uint32_t edge_id = (current_id ^ previous_id) << 8;
      if (t_exit >= t_enter && candidates.size() < limit) add(previous + t_exit * edge, edge_id + current_id);
      if (t_enter > 0.0f && t_enter < t_exit + tau && candidates.size() < limit) {
        add(previous + t_enter * edge, edge_id + previous_id);
      }
      previous = current;
      previous_id = current_id;
    }

    const float facing = detail::dot3(f_b, n);
    for (std::size_t j = 0; j < records.size() && candidates.size() < limit; ++j) {
      if (records[j].outside > 3e-6f) continue;
      const float lambda = detail::dot3(f_b, records[j].position - origin) / facing;
      add(records[j].position - lambda * n, static_cast<std::uint32_t>(j));
    }
    if (candidates.empty()) continue;

    const Vector3f f_a_in_b = r * f_a;
    reducer.lane = lane;
    reducer.pose = {context.orientation_b.lane(lane),
                    context.offset_b.lane(lane) + (rotation_b.apply(shift_b)).lane(lane)};
    reducer.patch_radius = sunk_patch_radius(hull_a, hull_b, depth);
    reducer.reduce(f_a_in_b / detail::dot3(f_a_in_b, n), records[0].position, {origin, t1, t2}, s, -margin[lane]);
  }

  const Vec3x4 normal = rotation_b.apply(refined.normal);
  manifold.normal = normal;
  for (std::size_t slot = 0; slot < 4; ++slot)
    manifold.offsets[slot] = manifold.offsets[slot] - normal * manifold.depths[slot];

  if (oblique.any()) {
    // The refined single contact: B's witness moved onto A's surface.
    const Vec3x4 single = context.offset_b + rotation_b.apply(shift_b + refined.witness_on_a) - normal * refined.depth;
    steps::write_single_contact(manifold, oblique, single, refined.depth, margin, 4);
  }
}

}  // namespace phys_collision::collision_tasks::traits

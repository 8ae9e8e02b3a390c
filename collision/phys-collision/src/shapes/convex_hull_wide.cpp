/*
 * Answers support, centre and shift queries for four hull lanes by resolving each lane's id in the
 * shape container, asking that hull alone and packing the answers into wide results. The support
 * overloads funnel into one loop that takes resolved hulls, and pass along the vertices where each
 * lane's search should start. That loop overwrites the starts with the vertices it found, so a
 * caller that keeps them carries them from query to query.
 */
#include "phys_collision/shapes/convex_hull_wide.hpp"

#include <algorithm>

#include "phys_collision/shapes/convex_hull.hpp"
#include "tarven_utils/fault.hpp"

namespace phys_collision::shapes {
namespace {

using convex_hull::ConvexHull;

/// The hull of `id` for a lane whose query needs it; "hull must exist" otherwise.
const ConvexHull& hull_for_support(const container::ShapeContainer& container, ShapeId id) {
  const auto* set = container.find_set<ConvexHull>();
  const ConvexHull* hull = set == nullptr ? nullptr : set->get(id);
  // The dereference below relies on fault not returning.
  if (hull == nullptr) tarven_utils::fault("hull must exist");
  return *hull;
}

/// The hull of `id` for a centre or shift query; "invalid shape id" otherwise.
const ConvexHull& hull_for_query(const container::ShapeContainer* container, ShapeId id) {
  const auto* set = container == nullptr ? nullptr : container->find_set<ConvexHull>();
  const ConvexHull* hull = set == nullptr ? nullptr : set->get(id);
  if (hull == nullptr) tarven_utils::fault("invalid shape id");
  return *hull;
}

}  // namespace

SupportResultWide ConvexHullWide::support_point_local(const wide::Vec3x4& direction,
                                                      const container::ShapeContainer* container) const {
  return support_point_local_masked(direction, container, wide::F32x4());
}

SupportResultWide ConvexHullWide::support_point_local_masked(const wide::Vec3x4& direction,
                                                             const container::ShapeContainer* container,
                                                             wide::F32x4 skip_mask) const {
  // The starts go into a local copy, so the vertices found are dropped and the next call begins
  // cold again.
  ClimbStarts cold = COLD_CLIMB_STARTS;
  return support_point_local_from(direction, container, skip_mask, cold);
}

// Runs the scalar query on each active lane and stores the vertex found in the lane's start and,
// if there is one, its kept slot. Skipped lanes keep their start and the result's initial values.
// Lanes run in order, so if two share a kept slot the later one reads what the earlier one wrote.
SupportResultWide support_points_of(const std::array<const ConvexHull*, 4>& hulls, const wide::Vec3x4& direction,
                                    wide::F32x4 skip_mask, ClimbStarts& starts,
                                    const KeptStarts& kept) {
  SupportResultWide result;
  for (std::size_t lane = 0; lane < 4; ++lane) {
    // Any non-zero mask value skips the lane. A lane of all one bits reads as NaN, which also
    // compares unequal to zero.
    if (skip_mask[lane] != 0.0f || hulls[lane] == nullptr) continue;
    std::uint32_t* slot = kept[lane];
    const auto [index, point] = hulls[lane]->support_point_local_narrow_from(
        direction.lane(lane), starts[lane], slot == nullptr ? NO_CLIMB_START : *slot);
    result.points.set_lane(lane, point);
    result.vertex_indices[lane] = index;
    starts[lane] = index;
    if (slot != nullptr) *slot = index;
  }
  return result;
}

SupportResultWide ConvexHullWide::support_point_local_from(const wide::Vec3x4& direction,
                                                           const container::ShapeContainer* container,
                                                           wide::F32x4 skip_mask, ClimbStarts& starts) const {
  if (container == nullptr) tarven_utils::fault("ConvexHullWide::support_point_local called without a container");
  std::array<const ConvexHull*, 4> hulls{};
  for (std::size_t lane = 0; lane < 4; ++lane) {
    // A masked lane's id is never looked up, so it may name a hull that no longer exists. Its null
    // pointer makes support_points_of pass over it.
    if (skip_mask[lane] != 0.0f || ids[lane] == NULL_SHAPE_ID) continue;
    hulls[lane] = &hull_for_support(*container, ids[lane]);
  }
  return support_points_of(hulls, direction, skip_mask, starts);
}

wide::Vec3x4 ConvexHullWide::get_center(const container::ShapeContainer* container, std::size_t lane_count) const {
  wide::Vec3x4 out;
  // Lanes from lane_count on are not looked up. Unlike the support query, a null id is not skipped
  // here, so each counted lane must name a stored hull.
  for (std::size_t lane = 0; lane < std::min<std::size_t>(lane_count, 4); ++lane) {
    out.set_lane(lane, hull_for_query(container, ids[lane]).center_of_mass());
  }
  return out;
}

wide::Vec3x4 ConvexHullWide::get_convexhull_shift_wide(const container::ShapeContainer* container,
                                                       std::size_t lane_count) const {
  wide::Vec3x4 out;
  for (std::size_t lane = 0; lane < std::min<std::size_t>(lane_count, 4); ++lane) {
    const auto& shift = hull_for_query(container, ids[lane]).shift();
    // A hull without a shift leaves its lane as out was constructed.
    if (shift) out.set_lane(lane, *shift);
  }
  return out;
}

}  // namespace phys_collision::shapes

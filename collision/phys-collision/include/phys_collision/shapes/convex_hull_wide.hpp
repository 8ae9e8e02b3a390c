#pragma once

// Four-lane convex hulls: one hull shape id per lane, resolved in the container's
// convex-hull set. Lanes without a hull hold NULL_SHAPE_ID.

#include <array>
#include <cstddef>
#include <cstdint>

#include "phys_collision/shapes/container.hpp"
#include "phys_collision/shapes/shape_id.hpp"
#include "phys_collision/shapes/shape_wide.hpp"
#include "phys_collision/wide/vec3x4.hpp"

namespace phys_collision::shapes {

/// Per lane the vertex a hull's support climb starts from; NO_CLIMB_START (no vertex of
/// any hull) until a lane's first answer.
inline constexpr std::uint32_t NO_CLIMB_START = 0xFFFFFFFFu;
using ClimbStarts = std::array<std::uint32_t, 4>;
inline constexpr ClimbStarts COLD_CLIMB_STARTS{NO_CLIMB_START, NO_CLIMB_START, NO_CLIMB_START, NO_CLIMB_START};

namespace convex_hull {
class ConvexHull;
}

/// Per lane the place of a vertex kept elsewhere that a climb may start from and that takes
/// its answer (a hull pair's answer to the same query of its last search), or null.
using KeptStarts = std::array<std::uint32_t*, 4>;

/// The support points of `hulls` (hull frames, no shift), each evaluated lane's climb
/// starting from the better of its vertex in `starts` and its vertex in `kept` (where the
/// lane has one), which then both hold the new answer; a lane whose mask value is not 0.0, or
/// without a hull, is not evaluated and yields a zero point and index 0.
SupportResultWide support_points_of(const std::array<const convex_hull::ConvexHull*, 4>& hulls,
                                    const wide::Vec3x4& direction, wide::F32x4 skip_mask, ClimbStarts& starts,
                                    const KeptStarts& kept = {});

struct ConvexHullWide {
  std::array<ShapeId, 4> ids{NULL_SHAPE_ID, NULL_SHAPE_ID, NULL_SHAPE_ID, NULL_SHAPE_ID};

  /// Each lane's hull support point (hull frame, no shift) along the lane's direction.
  SupportResultWide support_point_local(const wide::Vec3x4& direction,
                                        const container::ShapeContainer* container) const;

  /// As `support_point_local`, but a lane whose mask value is not 0.0, or whose id is
  /// NULL_SHAPE_ID, is not evaluated and yields a zero point and index 0.
  /// Faults: no container ("ConvexHullWide::support_point_local called without a
  /// container"); no hull set or an id that does not resolve ("hull must exist").
  SupportResultWide support_point_local_masked(const wide::Vec3x4& direction,
                                               const container::ShapeContainer* container,
                                               wide::F32x4 skip_mask) const;

  /// As `support_point_local_masked`, each evaluated lane's climb starting from its
  /// vertex in `starts` (the lane's last answer), which then holds the new answer.
  SupportResultWide support_point_local_from(const wide::Vec3x4& direction, const container::ShapeContainer* container,
                                             wide::F32x4 skip_mask, ClimbStarts& starts) const;

  /// The centre of mass of the hull of each of the first `lane_count` lanes, zeros in
  /// the others. No container or an unresolved id faults with "invalid shape id".
  wide::Vec3x4 get_center(const container::ShapeContainer* container, std::size_t lane_count) const;

  /// The shift of the hull of each of the first `lane_count` lanes (zero when it has
  /// none), zeros in the others; faults as `get_center`.
  wide::Vec3x4 get_convexhull_shift_wide(const container::ShapeContainer* container, std::size_t lane_count) const;
};

}  // namespace phys_collision::shapes

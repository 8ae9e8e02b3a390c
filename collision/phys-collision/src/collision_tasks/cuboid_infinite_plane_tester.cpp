/*
 * Collides up to four cuboids at once with infinite planes by measuring how deep the eight corners
 * lie below each plane. A first pass stores corner positions and depths and counts the corners
 * within the speculative range; that count alone decides how many contacts exist. A second pass
 * fills the slots from the deepest corner down, so both passes must use the same depth limit.
 */
#include "phys_collision/collision_tasks/cuboid_infinite_plane_tester.hpp"

#include <array>
#include <cfloat>
#include <cstdint>

#include "phys_collision/collision_tasks/common.hpp"

namespace phys_collision::collision_tasks::traits {

using namespace wide;

namespace {

constexpr std::size_t CORNERS = 8;

/// Corner k of the cuboid, relative to its centre in world axes: coordinate x is
/// negative when bit 2 of k is set, y when bit 1 is, z when bit 0 is.
Vec3x4 corner(const common::Mat3x4& r, const Vec3x4& h, std::size_t k) {
  const F32x4 x = (k & 4) != 0 ? -h.x : h.x;
  const F32x4 y = (k & 2) != 0 ? -h.y : h.y;
  const F32x4 z = (k & 1) != 0 ? -h.z : h.z;
  return r.apply(Vec3x4{x, y, z});
}

}  // namespace

void PairWideTest<shapes::CuboidWide, shapes::InfinitePlaneWide>::test(
    const shapes::CuboidWide& a, const shapes::InfinitePlaneWide&, const PairTestContext& context,
    convex_contact_manifold::Convex4ContactManifoldWide& manifold) {
  const F32x4 lowest = F32x4::splat(-FLT_MAX);
  const common::Mat3x4 ra = common::Mat3x4::from_quaternion(context.orientation_a);
  const Vec3x4 n = common::Mat3x4::rounded_y_axis(context.orientation_b, context.pair_count);
  const M32x4 lanes = common::lanes_below(context.pair_count);
  const F32x4 minimum = -context.speculative_margin;

  std::array<Vec3x4, CORNERS> positions;
  std::array<F32x4, CORNERS> depths;
  F32x4 count{};
  for (std::size_t k = 0; k < CORNERS; ++k) {
    positions[k] = corner(ra, a.half_extents, k);
    // Depth is positive below the plane: a corner 0.01 under it gives 0.01, one 0.99 over it gives
    // −0.99. Lanes past pair_count get the lowest float and so pass no later depth test.
    depths[k] = select(lanes, -dot(n, positions[k] - context.offset_b), lowest);
    count = count + select(depths[k] > minimum, F32x4::splat(1.0f), F32x4());
  }
  if (!(count > F32x4()).any()) {
    manifold.clear_exists();
    return;
  }

  manifold.normal = n;
  for (std::size_t slot = 0; slot < 4; ++slot) {
    manifold.contact_exists[slot] = count > F32x4::splat(static_cast<float>(slot));
  }

  std::array<M32x4, CORNERS> used{};
  for (std::size_t slot = 0; slot < 4; ++slot) {
    F32x4 best = lowest;
    convex_contact_manifold::U32x4 best_corner{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    Vec3x4 best_position{};
    for (std::size_t k = 0; k < CORNERS; ++k) {
      // The strict comparison lets the lower corner number win a tie: an unrotated box on a level
      // plane fills the slots with corners 2, 3, 6, 7.
      const M32x4 deeper = ~used[k] & (depths[k] > minimum) & (depths[k] > best);
      best = select(deeper, depths[k], best);
      best_position = select(deeper, positions[k], best_position);
      for (std::size_t lane = 0; lane < 4; ++lane) {
        if (deeper.lane(lane)) best_corner[lane] = static_cast<std::uint32_t>(k);
      }
    }
    manifold.offsets[slot] = best_position;
    manifold.depths[slot] = best;
    manifold.feature_ids[slot] = best_corner;
    bool found = false;
    for (std::size_t lane = 0; lane < 4; ++lane) {
      if (best_corner[lane] == 0xFFFFFFFF) continue;
      used[best_corner[lane]].set(lane, true);
      found = true;
    }
    // No lane found a corner, so count is at most slot in every lane and contact_exists is already
    // false for the remaining slots.
    if (!found) break;
  }
}

}  // namespace phys_collision::collision_tasks::traits

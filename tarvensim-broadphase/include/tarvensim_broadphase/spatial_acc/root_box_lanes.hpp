#pragma once

// A few root colliders' world boxes side by side, for one box's test against all of
// them at once.

#include <cstddef>
#include <cstdint>
#include <span>

#include "tarven_utils/x86_lanes.hpp"
#include "tarvensim_broadphase/interface/aabb.hpp"
#include "tarvensim_broadphase/interface/query_collider.hpp"

namespace tarvensim_broadphase::spatial_acc {

/// Up to `kMaxBoxes` usable world boxes, each coordinate in two packets of four lanes
/// (a lane without a box holds the empty box: minima +∞, maxima −∞, which overlaps
/// nothing).
class RootBoxLanes {
public:
  static constexpr std::size_t kMaxBoxes = 8;

  /// The usable boxes of `colliders` in `bounds`; false, having gathered nothing, for
  /// more than `kMaxBoxes` colliders.
  bool gather(std::span<const std::uint64_t> colliders, const interface::ColliderWorldBoundCache& bounds);

  /// Whether `box` overlaps a gathered box, as `interface::overlaps` (strictly, false
  /// on a NaN): root.min < box.max and box.min < root.max on every axis.
  bool any_overlaps(const interface::Aabb3& box) const {
    __m128 hits = _mm_setzero_ps();
    for (std::size_t half = 0; half < 2; ++half) {
      __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
      for (int axis = 0; axis < 3; ++axis) {
        all = _mm_and_ps(all, _mm_cmplt_ps(min_[axis][half], _mm_set1_ps(box.max[axis])));
        all = _mm_and_ps(all, _mm_cmplt_ps(_mm_set1_ps(box.min[axis]), max_[axis][half]));
      }
      hits = _mm_or_ps(hits, all);
    }
    return _mm_movemask_ps(hits) != 0;
  }

private:
  __m128 min_[3][2];
  __m128 max_[3][2];
};

}  // namespace tarvensim_broadphase::spatial_acc

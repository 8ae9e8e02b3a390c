#pragma once

// The boxes of one grid cell's items side by side, for one item's overlap test against
// the items after it four at a time.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

#include "tarven_utils/x86_lanes.hpp"
#include "tarvensim_broadphase/interface/aabb.hpp"

namespace tarvensim_broadphase::spatial_acc {

/// Up to `kMaxItems` boxes by list position, each coordinate a row of packets of four
/// lanes (a lane past the last box holds the empty box: minima +∞, maxima −∞, which
/// overlaps nothing).
class CellBoxLanes {
public:
  static constexpr std::size_t kMaxItems = 64;

  /// The boxes of `items`, read from `boxes` by item index; the caller keeps
  /// `items.size()` ≤ `kMaxItems`.
  void gather(std::span<const std::uint64_t> items, std::span<const interface::Aabb3> boxes) {
    count_ = items.size();
    const std::size_t padded = (count_ + 3) & ~std::size_t{3};
    for (std::size_t p = 0; p < count_; ++p) {
      const interface::Aabb3& box = boxes[items[p]];
      for (int axis = 0; axis < 3; ++axis) {
        lows_[axis][p] = box.min[axis];
        highs_[axis][p] = box.max[axis];
      }
    }
    for (std::size_t p = count_; p < padded; ++p) {
      for (int axis = 0; axis < 3; ++axis) {
        lows_[axis][p] = std::numeric_limits<float>::infinity();
        highs_[axis][p] = -std::numeric_limits<float>::infinity();
      }
    }
  }

  /// Bit q set for each position q > p whose box overlaps box p as `interface::overlaps`
  /// (strictly, false on a NaN): min_q < max_p and min_p < max_q on every axis.
  std::uint64_t overlaps_after(std::size_t p) const {
    std::uint64_t bits = 0;
    __m128 lo_p[3], hi_p[3];
    for (int axis = 0; axis < 3; ++axis) {
      lo_p[axis] = _mm_set1_ps(lows_[axis][p]);
      hi_p[axis] = _mm_set1_ps(highs_[axis][p]);
    }
    for (std::size_t q = (p + 1) & ~std::size_t{3}; q < count_; q += 4) {
      __m128 all = _mm_cmplt_ps(_mm_load_ps(&lows_[0][q]), hi_p[0]);
      all = _mm_and_ps(all, _mm_cmplt_ps(lo_p[0], _mm_load_ps(&highs_[0][q])));
      for (int axis = 1; axis < 3; ++axis) {
        all = _mm_and_ps(all, _mm_cmplt_ps(_mm_load_ps(&lows_[axis][q]), hi_p[axis]));
        all = _mm_and_ps(all, _mm_cmplt_ps(lo_p[axis], _mm_load_ps(&highs_[axis][q])));
      }
      bits |= static_cast<std::uint64_t>(_mm_movemask_ps(all)) << q;
    }
    // Positions up to p cleared: p + 1 ≤ 64, and p = 63 leaves nothing after it.
    return p + 1 < kMaxItems ? bits & (~std::uint64_t{0} << (p + 1)) : 0;
  }

private:
  std::size_t count_ = 0;
  alignas(16) float lows_[3][kMaxItems];
  alignas(16) float highs_[3][kMaxItems];
};

}  // namespace tarvensim_broadphase::spatial_acc

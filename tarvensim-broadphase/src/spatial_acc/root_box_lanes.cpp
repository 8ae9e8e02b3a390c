/*
 * Packs the usable boxes of at most kMaxBoxes colliders into SSE registers, one per axis and half,
 * so that collider k sits in lane k % 4 of half k / 4. More colliders return false and leave the
 * lanes as they were.
 */
#include "tarvensim_broadphase/spatial_acc/root_box_lanes.hpp"

#include <limits>

namespace tarvensim_broadphase::spatial_acc {

bool RootBoxLanes::gather(std::span<const std::uint64_t> colliders, const interface::ColliderWorldBoundCache& bounds) {
  if (colliders.size() > kMaxBoxes) return false;
  alignas(16) float lows[3][kMaxBoxes];
  alignas(16) float highs[3][kMaxBoxes];
  // Each lane starts inverted, low +∞ and high −∞, so a slot without a usable box fails a strict
  // overlap test.
  for (int axis = 0; axis < 3; ++axis) {
    for (std::size_t k = 0; k < kMaxBoxes; ++k) {
      lows[axis][k] = std::numeric_limits<float>::infinity();
      highs[axis][k] = -std::numeric_limits<float>::infinity();
    }
  }
  for (std::size_t k = 0; k < colliders.size(); ++k) {
    const interface::Aabb3* box = bounds.get(colliders[k]).usable_box();
    if (box == nullptr) continue;
    for (int axis = 0; axis < 3; ++axis) {
      lows[axis][k] = box->min[axis];
      highs[axis][k] = box->max[axis];
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    for (std::size_t half = 0; half < 2; ++half) {
      min_[axis][half] = _mm_load_ps(&lows[axis][4 * half]);
      max_[axis][half] = _mm_load_ps(&highs[axis][4 * half]);
    }
  }
  return true;
}

}  // namespace tarvensim_broadphase::spatial_acc

#include "algebra_sparse/factorization/pivot_floor.hpp"

#include <limits>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace algebra_sparse::factorization {

float minimum_pivot(float h, float s) {
  const float scale = h > 0.0f ? h : s;
  return tarven_utils::fmax(kRelativePivotFloor * scale, std::numeric_limits<float>::min());
}

void minimum_pivots(DMatrixView<float> h, std::span<float> floors) {
  const auto n = static_cast<std::size_t>(h.rows());
  if (floors.size() != n) tarven_utils::fault(fmt::format("pivot floors must have {} elements", n));
  // The diagonal entries lie a column and a row apart.
  const float* const diagonal = h.data();
  const auto step = static_cast<std::size_t>(h.outerStride()) + 1;
  constexpr float smallest_normal = std::numeric_limits<float>::min();
  // minimum_pivot(d, largest) in one pass for the rows with d > 0, whose scale is d itself
  // (never NaN, so neither is the floor, and fmax(floor, FLT_MIN) is this comparison); the
  // others (d ≤ 0 or NaN) take the matrix's scale, found only when there are any, in a pass
  // of its own. largest starts at 0 and is never NaN, so fmax(largest, d) is this
  // comparison, which skips a NaN d.
  bool unscaled = false;
  for (std::size_t k = 0; k < n; ++k) {
    const float d = diagonal[k * step];
    const float floor = kRelativePivotFloor * d;
    floors[k] = floor < smallest_normal ? smallest_normal : floor;
    unscaled |= !(d > 0.0f);
  }
  if (!unscaled) return;
  float largest = 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    const float d = diagonal[k * step];
    largest = d > largest ? d : largest;
  }
  const float floor = kRelativePivotFloor * largest;
  const float matrix_floor = floor < smallest_normal ? smallest_normal : floor;
  for (std::size_t k = 0; k < n; ++k) {
    if (!(diagonal[k * step] > 0.0f)) floors[k] = matrix_floor;
  }
}

}  // namespace algebra_sparse::factorization

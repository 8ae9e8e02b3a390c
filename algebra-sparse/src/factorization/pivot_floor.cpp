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
  float largest = 0.0f;
  for (std::size_t k = 0; k < n; ++k) largest = tarven_utils::fmax(largest, diagonal[k * step]);
  for (std::size_t k = 0; k < n; ++k) floors[k] = minimum_pivot(diagonal[k * step], largest);
}

}  // namespace algebra_sparse::factorization

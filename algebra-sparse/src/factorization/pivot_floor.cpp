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
  float largest = 0.0f;
  for (std::size_t k = 0; k < n; ++k) {
    const auto i = static_cast<Eigen::Index>(k);
    largest = tarven_utils::fmax(largest, h(i, i));
  }
  for (std::size_t k = 0; k < n; ++k) {
    const auto i = static_cast<Eigen::Index>(k);
    floors[k] = minimum_pivot(h(i, i), largest);
  }
}

}  // namespace algebra_sparse::factorization

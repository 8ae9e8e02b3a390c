#include "velkora_math/spatial/subspace_axes.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace velkora_math::spatial::subspace_axes {

ForceColumns::ForceColumns(std::size_t count) : count_(count) {
  if (count > kCapacity) tarven_utils::fault(fmt::format("mul_axes takes at most 6 axis columns, got {}", count));
}

Eigen::Matrix<float, 6, 1> SubspaceAxesViewExt::transpose_mul(SubspaceAxesView axes, const SpatialVector<Force>& f) {
  Eigen::Matrix<float, 6, 1> out = Eigen::Matrix<float, 6, 1>::Zero();
  const std::size_t k = std::min<std::size_t>(axes.size(), 6);
  for (std::size_t j = 0; j < k; ++j) {
    float sum = 0.0f;
    for (std::size_t row = 0; row < 6; ++row) sum += axes[j][row] * f[row];
    out[static_cast<Eigen::Index>(j)] = sum;
  }
  return out;
}

}  // namespace velkora_math::spatial::subspace_axes

/*
 * Raises a fault for a column count above six; counts from zero to six pass without effect.
 */
#include "velkora_math/spatial/subspace_axes.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace velkora_math::spatial::subspace_axes {

void require_at_most_six_columns(std::size_t count) {
  if (count > 6) tarven_utils::fault(fmt::format("mul_axes takes at most 6 axis columns, got {}", count));
}

}  // namespace velkora_math::spatial::subspace_axes

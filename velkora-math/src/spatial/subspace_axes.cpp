#include "velkora_math/spatial/subspace_axes.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace velkora_math::spatial::subspace_axes {

ForceColumns::ForceColumns(std::size_t count) : count_(count) {
  if (count > kCapacity) tarven_utils::fault(fmt::format("mul_axes takes at most 6 axis columns, got {}", count));
}

}  // namespace velkora_math::spatial::subspace_axes

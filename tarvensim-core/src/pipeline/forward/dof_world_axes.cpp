#include "tarvensim_core/pipeline/forward/dof_world_axes.hpp"

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::pipeline::forward {

DofWorldAxes::MotionVector DofWorldAxes::axis(std::uint64_t dof) const {
  if (dof >= axes.size() / 6) {
    tarven_utils::fault(fmt::format("degree of freedom {} out of range ({})", dof, axes.size() / 6));
  }
  MotionVector axis;
  for (std::size_t k = 0; k < 6; ++k) axis[k] = axes[6 * dof + k];
  return axis;
}

}  // namespace tarvensim_core::pipeline::forward

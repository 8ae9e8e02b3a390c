/*
 * Checks that a damping view's arrays agree in length and that each force names an existing mass
 * group, reporting a mismatch through fault.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/common/damping_view.hpp"

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::common {

void DampingView::validate(std::uint64_t num_mass_groups) const {
  if (jacobians.len() != coefficients.size()) tarven_utils::fault("jacobian length must equal damping length");
  if (articulation_indices.size() != coefficients.size())
    tarven_utils::fault("articulation_indices length must equal num_damping_forces");
  for (std::uint64_t group : articulation_indices) {
    // Indices count from zero: with 3 mass groups, index 2 passes and index 3 faults.
    if (group >= num_mass_groups)
      tarven_utils::fault(
          fmt::format("mass group index {} out of bounds (num_mass_groups = {})", group, num_mass_groups));
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::common

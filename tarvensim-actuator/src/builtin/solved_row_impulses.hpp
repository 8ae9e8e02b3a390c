#pragma once

// Reading back the impulses of constrained actuators after the solve: the rows were pushed
// in constraint-list order, skipping the actuators whose row would carry no entry.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

namespace tarvensim_actuator::builtin {

/// Stores each constrained actuator's solved impulse as its next warm start (0 for one
/// without a row). `has_row(i)` tells whether actuator i pushed a row this step.
template <class HasRow>
void store_solved_row_impulses(std::string_view kind, const std::vector<std::uint64_t>& constraint_list,
                               std::span<float> warm_starts,
                               const tarvensim_core::pipeline::constraints::plugin::ConstraintSolvedContext& ctx,
                               HasRow&& has_row) {
  if (constraint_list.size() != warm_starts.size()) {
    tarven_utils::fault(fmt::format("{} actuator warm starts ({}) do not match the constrained actuators ({})", kind,
                                    warm_starts.size(), constraint_list.size()));
  }
  std::uint64_t row = 0;
  for (std::size_t k = 0; k < constraint_list.size(); ++k) {
    if (!has_row(constraint_list[k])) {
      warm_starts[k] = 0.0f;
      continue;
    }
    if (row >= ctx.unilateral_rows.size()) {
      tarven_utils::fault(fmt::format("{} actuator rows ({}) fewer than the constrained actuators with a row", kind,
                                      ctx.unilateral_rows.size()));
    }
    warm_starts[k] = ctx.unilateral_impulse(row++);
  }
  if (row != ctx.unilateral_rows.size()) {
    tarven_utils::fault(fmt::format("{} actuator rows ({}) do not match the constrained actuators with a row ({})",
                                    kind, ctx.unilateral_rows.size(), row));
  }
}

}  // namespace tarvensim_actuator::builtin

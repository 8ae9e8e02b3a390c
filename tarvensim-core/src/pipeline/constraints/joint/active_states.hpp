#pragma once

#include <cstdint>
#include <limits>
#include <span>
#include <utility>

#include "tarvensim_core/pipeline/constraints/joint/joint_constraint_state.hpp"
#include "tarvensim_core/pipeline/constraints/plugin/constraint_plugin.hpp"

namespace tarvensim_core::pipeline::constraints::joint {

/// Hands the solved impulses of a plug-in's unilateral rows, in row order, to
/// its active states, in state order: rows were pushed exactly for the active
/// states, in that order. Returns the number of rows consumed.
inline std::uint64_t store_solved_impulses(const plugin::ConstraintSolvedContext& ctx,
                                           std::span<JointConstraintState> states, std::uint64_t first_row) {
  std::uint64_t row = first_row;
  for (JointConstraintState& state : states) {
    if (row >= ctx.unilateral_rows.size()) break;
    if (!state.active) continue;
    state.impulse = ctx.unilateral_impulse(row);
    ++row;
  }
  return row;
}

/// The impulse bounds of a one-sided limit row: pushing back up from below the
/// range (e < 0), down from above it.
inline std::pair<float, float> limit_bounds(float violation) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  return violation < 0.0f ? std::pair{0.0f, inf} : std::pair{-inf, 0.0f};
}

}  // namespace tarvensim_core::pipeline::constraints::joint

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_cost.hpp"

#include "tarven_utils/index_check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

float evaluate_constraint_cost(std::span<const float> velocity, const constraint::EqualityConstraintsView& eq,
                               const constraint::UnilateralConstraintsView& uni, const ConstraintModel& model) {
  float cost = 0.0f;
  for (std::uint64_t i = 0; i < eq.num_rows(); ++i) {
    const float t = eq.J_eq.row(i).dot(velocity) + tarven_utils::at_checked(eq.eq_position_error, i);
    cost += equality_row(t, tarven_utils::at_checked(model.eq_weights, i)).cost;
  }
  for (std::uint64_t row = 0; row < uni.num_rows(); ++row)
    cost += model.uni_row(row, uni.J_uni.row(row).dot(velocity) + tarven_utils::at_checked(model.uni_references, row))
                .cost;
  return cost;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton

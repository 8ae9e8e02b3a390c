/*
 * Checks that the per-row arrays of a set of one-sided constraints all have num_rows() entries, so
 * that one row index is good for each of them; only the lengths are compared, not the values.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/constraint/unilateral_constraints_view.hpp"

#include "algorithm/impulse_method/check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::constraint {

void UnilateralConstraintsView::assert_valid() const {
  const std::uint64_t rows = num_rows();
  check_eq(rows, uni_bounciness.size());
  check_eq(rows, uni_position_error.size());
  check_eq(rows, uni_inv_eff_mass_scale.size());
  check_eq(rows, uni_inv_eff_mass_add.size());
  check_eq(rows, uni_inv_eff_mass_floor.size());
  check_eq(rows, uni_lambda_lower_bound.size());
  check_eq(rows, uni_lambda_upper_bound.size());
  check_eq(rows, uni_tangent_friction.size());
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::constraint

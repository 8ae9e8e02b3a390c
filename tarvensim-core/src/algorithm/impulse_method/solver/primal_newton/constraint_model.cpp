#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton/constraint_model.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "algorithm/impulse_method/check.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/regularized_inverse_mass.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/restitution_reference.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

void ConstraintModel::reset() {
  eq_weights.clear();
  uni_weights.clear();
  uni_references.clear();
  uni_lower.clear();
  uni_upper.clear();
  uni_bound_moves.clear();
}

float effective_inverse_mass(const algebra_sparse::csv::CsVecView<float>& row,
                             const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inv_mass) {
  const std::span<const std::uint64_t> offsets = inv_mass.block_row_offsets;
  float A = 0.0f;
  std::uint64_t a = 0;
  while (a < row.nnz()) {
    // The block holding the entry: the last offset not above its column; the entries
    // after it in that block share its view.
    const auto end = std::upper_bound(offsets.begin(), offsets.end(), row.indices[a]);
    if (end == offsets.begin() || end == offsets.end())
      tarven_utils::fault(
          fmt::format("index out of bounds: the len is {} but the index is {}", inv_mass.nrows(), row.indices[a]));
    const std::uint64_t k = static_cast<std::uint64_t>(end - offsets.begin()) - 1;
    const std::uint64_t start = offsets[k];
    const std::uint64_t stop = offsets[k + 1];
    const auto block = inv_mass.view_block(k);
    for (; a < row.nnz() && row.indices[a] >= start && row.indices[a] < stop; ++a) {
      const auto c = static_cast<Eigen::Index>(row.indices[a] - start);
      const float Jc = row.values[a];
      A += Jc * (Jc * block(c, c));
      for (std::uint64_t b = a + 1; b < row.nnz() && row.indices[b] < stop; ++b) {
        const float Jb = row.values[b];
        A += 2.0f * Jc * block(static_cast<Eigen::Index>(row.indices[b] - start), c) * Jb;
      }
    }
  }
  return A;
}

float row_weight(float A, float scale, float add, float floor) {
  const float magnitude = std::fabs(A);
  // The floor keeps D finite when the regularisation vanishes (A = 0 gives 1e26).
  return 1.0f / tarven_utils::fmax(common::row_regularization(A, scale, add, floor),
                                   1e-6f * tarven_utils::fmax(magnitude, 1e-20f));
}

void ConstraintModel::prepare(const constraint::EqualityConstraintsView& eq,
                              const constraint::UnilateralConstraintsView& uni,
                              const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inv_mass,
                              std::span<const float> v_start, std::span<const float> lambda) {
  const std::uint64_t n_eq = eq.num_rows();
  const std::uint64_t n_uni = uni.num_rows();
  eq_weights.assign(n_eq, 0.0f);
  uni_weights.assign(n_uni, 0.0f);
  uni_references.assign(n_uni, 0.0f);
  check_eq(n_eq, eq.eq_inv_eff_mass_scale.size());
  check_eq(n_eq, eq.eq_inv_eff_mass_add.size());
  for (std::uint64_t i = 0; i < n_eq; ++i)
    eq_weights[i] = row_weight(effective_inverse_mass(eq.J_eq.row(i), inv_mass), eq.eq_inv_eff_mass_scale[i],
                               eq.eq_inv_eff_mass_add[i], 0.0f);
  uni.assert_valid();
  for (std::uint64_t i = 0; i < n_uni; ++i) {
    const auto row = uni.J_uni.row(i);
    uni_weights[i] =
        row_weight(effective_inverse_mass(row, inv_mass), uni.uni_inv_eff_mass_scale[i], uni.uni_inv_eff_mass_add[i],
                   uni.uni_inv_eff_mass_floor[i]);
    uni_references[i] =
        common::restitution_reference(uni.uni_position_error[i], uni.uni_bounciness[i], row.dot(v_start));
  }
  uni_lower.assign(uni.uni_lambda_lower_bound.begin(), uni.uni_lambda_lower_bound.end());
  uni_upper.assign(uni.uni_lambda_upper_bound.begin(), uni.uni_lambda_upper_bound.end());
  uni_bound_moves.assign(n_uni, 0.0f);
  bound_friction(uni, lambda, 1.0f);
  std::fill(uni_bound_moves.begin(), uni_bound_moves.end(), 0.0f);
}

namespace {

/// A friction row's bound μ·λₙ, with λₙ its normal row's impulse in `lambda`: a negative
/// or non-finite impulse pushes nothing.
float friction_target(const constraint::TangentFriction& friction, std::span<const float> lambda) {
  const float pressing = tarven_utils::at_checked(lambda, friction.normal_row);
  return friction.mu * (std::isfinite(pressing) && pressing > 0.0f ? pressing : 0.0f);
}

/// Calls `visit(i, target)` for each friction row i, with its bound target.
template <class Visit>
void for_each_friction_target(const constraint::UnilateralConstraintsView& uni, std::span<const float> lambda,
                              Visit&& visit) {
  for (std::uint64_t i = 0; i < uni.num_rows(); ++i) {
    const constraint::TangentFriction& friction = uni.uni_tangent_friction[i];
    if (friction.present != 0) visit(i, friction_target(friction, lambda));
  }
}

}  // namespace

float ConstraintModel::bound_friction(const constraint::UnilateralConstraintsView& uni, std::span<const float> lambda,
                                      float relaxation) {
  float change = 0.0f;
  for_each_friction_target(uni, lambda, [&](std::uint64_t i, float target) {
    change = tarven_utils::fmax(change, std::fabs(target - uni_upper[i]));
    const float bound =
        relaxation == 1.0f ? target : tarven_utils::fmax(uni_upper[i] + relaxation * (target - uni_upper[i]), 0.0f);
    uni_bound_moves[i] = bound - uni_upper[i];
    uni_lower[i] = -bound;
    uni_upper[i] = bound;
  });
  return change;
}

FrictionBoundSpread ConstraintModel::friction_bound_spread(const constraint::UnilateralConstraintsView& uni,
                                                           std::span<const float> lambda) const {
  FrictionBoundSpread out{0.0f, 0.0f};
  for_each_friction_target(uni, lambda, [&](std::uint64_t i, float target) {
    out.change = tarven_utils::fmax(out.change, std::fabs(target - uni_upper[i]));
    out.largest_bound = tarven_utils::fmax(out.largest_bound, uni_upper[i]);
  });
  return out;
}

float ConstraintModel::friction_move_agreement(const constraint::UnilateralConstraintsView& uni,
                                               std::span<const float> lambda) const {
  float agreement = 0.0f;
  for_each_friction_target(uni, lambda, [&](std::uint64_t i, float target) {
    agreement += (target - uni_upper[i]) * uni_bound_moves[i];
  });
  return agreement;
}

float ConstraintModel::friction_last_move_square(const constraint::UnilateralConstraintsView& uni) const {
  float square = 0.0f;
  for (std::uint64_t i = 0; i < uni.num_rows(); ++i)
    if (uni.uni_tangent_friction[i].present != 0) square += uni_bound_moves[i] * uni_bound_moves[i];
  return square;
}

float ConstraintModel::largest_friction_bound(const constraint::UnilateralConstraintsView& uni) const {
  float largest = 0.0f;
  for (std::uint64_t i = 0; i < uni.num_rows(); ++i)
    if (uni.uni_tangent_friction[i].present != 0) largest = tarven_utils::fmax(largest, uni_upper[i]);
  return largest;
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton

#pragma once

// Where each term of the sparse Newton Hessian H = M + Σ w_k·J_kᵀ·J_k lands in the
// slots of the pattern, looked up once per solve: every iteration's assembly then
// writes straight into the slot arrays, with no hash lookup per entry.

#include <cstdint>
#include <span>
#include <vector>

#include "algebra_sparse/csv.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/constraint/unilateral_constraints_view.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_pattern.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse {

struct EffectiveMassSnapshot;

/// The slots of one row set: for row k, the slots of its position pairs (a, b ≥ a)
/// in that order, from offsets[k] to offsets[k + 1].
struct RowPairSlots {
  std::vector<std::uint64_t> offsets;
  std::vector<std::uint64_t> slots;

  /// Slots of every row of `rows` in `pattern`.
  void assign(const SparsePattern& pattern, const algebra_sparse::csm::CsrMatrixView<float>& rows);

  /// H values += w·uᵀu for row k, u its values: each pair gets value_a·(w·value_b).
  /// A weight of ±0 adds nothing.
  void add_rank_one(std::span<float> h_values, std::uint64_t k, const algebra_sparse::csv::CsVecView<float>& row,
                    float weight) const;
};

struct HessianSlots {
  /// The H values of M alone: its diagonal and its nonzero entries below it.
  std::vector<float> mass_values;
  RowPairSlots equality;
  RowPairSlots unilateral;

  /// Slots of the mass matrix and of every row in the pattern analysed for them.
  void assign(const SparsePattern& pattern, const EffectiveMassSnapshot& mass,
              const constraint::EqualityConstraintsView& eq, const constraint::UnilateralConstraintsView& uni);
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse

/*
 * Looks up once where each mass entry and each product of two row entries lands in the Hessian's
 * value array, so that adding a weighted row needs no map lookups. The stored slots fit only the
 * pattern and row structure they were assigned from, so a change in either calls for a new assign.
 */
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/hessian_slots.hpp"

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_workspace_pool.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse {

void RowPairSlots::assign(const SparsePattern& pattern, const algebra_sparse::csm::CsrMatrixView<float>& rows) {
  // Row k owns slots from offsets[k] up to offsets[k + 1]; a row with 3 entries takes 6, one per
  // unordered pair, diagonal included.
  offsets.assign(1, 0);
  slots.clear();
  for (std::uint64_t k = 0; k < rows.nrows(); ++k) {
    const auto row = rows.row(k);
    for (std::uint64_t a = 0; a < row.nnz(); ++a)
      for (std::uint64_t b = a; b < row.nnz(); ++b) slots.push_back(pattern.h_slot(row.indices[b], row.indices[a]));
    offsets.push_back(slots.size());
  }
}

void RowPairSlots::add_rank_one(std::span<float> h_values, std::uint64_t k,
                                const algebra_sparse::csv::CsVecView<float>& row, float weight) const {
  if (weight == 0.0f) return;
  // The slots are read in sequence, so the loops below must visit pairs in the order assign stored
  // them.
  std::uint64_t pair = offsets[k];
  for (std::uint64_t a = 0; a < row.nnz(); ++a)
    for (std::uint64_t b = a; b < row.nnz(); ++b) h_values[slots[pair++]] += row.values[a] * (weight * row.values[b]);
}

void HessianSlots::assign(const SparsePattern& pattern, const EffectiveMassSnapshot& mass,
                          const constraint::EqualityConstraintsView& eq,
                          const constraint::UnilateralConstraintsView& uni) {
  mass_values.assign(pattern.h_entry_rows.size(), 0.0f);
  for (std::uint64_t k = 0; k < mass.num_blocks(); ++k) {
    const std::uint64_t start = mass.block_starts[k];
    for (std::uint64_t c = 0; c < mass.block_sizes[k]; ++c) {
      for (std::uint64_t r = c; r < mass.block_sizes[k]; ++r) {
        const float value = mass.at(k, r, c);
        // Zero off-diagonals are skipped because the pattern may hold no slot for them, and h_slot
        // faults on a missing one.
        if (r == c || value != 0.0f) mass_values[pattern.h_slot(start + r, start + c)] = value;
      }
    }
  }
  equality.assign(pattern, eq.J_eq);
  unilateral.assign(pattern, uni.J_uni);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse

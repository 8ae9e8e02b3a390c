#include "pipeline/constraints/island_row_refill.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "algorithm/impulse_method/islanded/row_entry_checks.hpp"

namespace tarvensim_core::pipeline::constraints {

namespace {

using algebra_sparse::csr_matrix_set::CsrMatrixSet;
using algorithm::impulse_method::IslandedDynamicSystem;
using algorithm::impulse_method::IslandUnilateralConstraintsWriter;

/// Whether `buffer` holds `rows` rows whose ends and columns are those of the one matrix
/// of `set` (column = DOF − run; in unsigned arithmetic each compare is exact), every
/// value above the threshold.
template <class Buffer>
bool same_shape(const Buffer& buffer, std::uint64_t rows, std::uint64_t run, const CsrMatrixSet<float>& set) {
  const std::span<const std::uint64_t> offsets = buffer.row_offsets;
  if (offsets.size() != rows + 1 || buffer.params.size() != rows || buffer.initial_impulses.size() != rows ||
      set.ranges.size() != 1 || set.row_offsets.size() != rows + 1) {
    return false;
  }
  const std::uint64_t base = offsets.front();
  const std::uint64_t end = offsets.back();
  const std::uint64_t n = set.col_indices.size();
  if (end < base || end - base != n || set.values.size() != n || end > buffer.col_indices.size() ||
      end > buffer.values.size()) {
    return false;
  }
  const std::span<const std::uint64_t> ends = set.row_offsets;
  for (std::uint64_t r = 1; r < rows; ++r) {
    if (offsets[r] - base != ends[r]) return false;
  }
  const std::uint64_t* const dofs = buffer.col_indices.data() + base;
  const std::uint64_t* const columns = set.col_indices.data();
  bool same = true;
  for (std::uint64_t k = 0; k < n; ++k) same &= dofs[k] - run == columns[k];
  return same && algorithm::impulse_method::all_above_threshold({buffer.values.data() + base, n});
}

/// The Jacobian's values of a row set of the same shape as the buffer's rows.
template <class Buffer>
void refill_values(const Buffer& buffer, CsrMatrixSet<float>& set) {
  std::copy_n(buffer.values.data() + buffer.row_offsets.front(), set.values.size(), set.values.begin());
}

}  // namespace

bool refill_rows_in_place(const buffer::UnilateralBuffer& unilateral, const buffer::EqualityBuffer& equality,
                          std::uint64_t run, std::span<const std::uint64_t> old_to_new, IslandedDynamicSystem& system) {
  if (system.partitions.size() != 1) return false;
  const algorithm::impulse_method::IslandPartition& p = system.partitions.front();
  if (!same_shape(unilateral, p.num_unilateral, run, system.uni_jacobians) ||
      !same_shape(equality, p.num_equality, run, system.eq_jacobians) || old_to_new.size() != p.num_unilateral) {
    return false;
  }
  refill_values(unilateral, system.uni_jacobians);
  refill_values(equality, system.eq_jacobians);
  // The per-row values appended again, through the writers' own append.
  for (auto* values : {&system.uni_bounciness, &system.uni_position_error, &system.uni_inv_eff_mass_scale,
                       &system.uni_inv_eff_mass_add, &system.uni_inv_eff_mass_floor, &system.uni_lambda_lower_bound,
                       &system.uni_lambda_upper_bound}) {
    values->clear();
  }
  system.uni_tangent_friction.clear();
  for (const force::UnilateralForceParams& params : unilateral.params) {
    algorithm::impulse_method::append_unilateral_record(system, old_to_new, 0,
                                                        IslandUnilateralConstraintsWriter::record_of(params));
  }
  system.eq_position_error.clear();
  system.eq_inv_eff_mass_scale.clear();
  system.eq_inv_eff_mass_add.clear();
  for (const force::ForceParams& params : equality.params) {
    system.eq_position_error.push_back(params.bias);
    system.eq_inv_eff_mass_scale.push_back(params.diag_scale);
    system.eq_inv_eff_mass_add.push_back(params.compliance);
  }
  return true;
}

}  // namespace tarvensim_core::pipeline::constraints

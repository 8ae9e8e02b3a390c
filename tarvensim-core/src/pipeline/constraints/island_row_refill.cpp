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
using algorithm::impulse_method::UnilateralSourceRecord;
using algorithm::impulse_method::solver::constraint::TangentFriction;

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

/// Whether each per-row array of the system holds one value a row, and each friction
/// row names a normal row of the buffer.
bool records_fit(const IslandedDynamicSystem& s, std::span<const force::UnilateralForceParams> unilateral,
                 std::span<const force::ForceParams> equality) {
  const std::size_t rows = unilateral.size();
  bool fit = s.uni_bounciness.size() == rows && s.uni_position_error.size() == rows &&
             s.uni_inv_eff_mass_scale.size() == rows && s.uni_inv_eff_mass_add.size() == rows &&
             s.uni_inv_eff_mass_floor.size() == rows && s.uni_lambda_lower_bound.size() == rows &&
             s.uni_lambda_upper_bound.size() == rows && s.uni_tangent_friction.size() == rows &&
             s.eq_position_error.size() == equality.size() && s.eq_inv_eff_mass_scale.size() == equality.size() &&
             s.eq_inv_eff_mass_add.size() == equality.size();
  for (const force::UnilateralForceParams& params : unilateral) {
    const UnilateralSourceRecord record = IslandUnilateralConstraintsWriter::record_of(params);
    fit &= !record.is_friction || record.normal_row < rows;
  }
  return fit;
}

/// Row j's values in the per-row arrays, where `append_unilateral_record` appended them:
/// the normal row of a friction row is its buffer row (one island, rows in place).
void store_unilateral_record(IslandedDynamicSystem& s, std::size_t j, const UnilateralSourceRecord& record) {
  s.uni_bounciness[j] = record.bounciness;
  s.uni_position_error[j] = record.position_error;
  s.uni_inv_eff_mass_scale[j] = record.inv_eff_mass_scale;
  s.uni_inv_eff_mass_add[j] = record.inv_eff_mass_add;
  s.uni_inv_eff_mass_floor[j] = record.inv_eff_mass_floor;
  s.uni_lambda_lower_bound[j] = record.lambda_lower_bound;
  s.uni_lambda_upper_bound[j] = record.lambda_upper_bound;
  s.uni_tangent_friction[j] = record.is_friction ? TangentFriction{1, record.normal_row, record.friction_coefficient}
                                                 : TangentFriction{};
}

}  // namespace

bool refill_rows_in_place(const buffer::UnilateralBuffer& unilateral, const buffer::EqualityBuffer& equality,
                          std::uint64_t run, IslandedDynamicSystem& system) {
  if (system.partitions.size() != 1) return false;
  const algorithm::impulse_method::IslandPartition& p = system.partitions.front();
  if (!same_shape(unilateral, p.num_unilateral, run, system.uni_jacobians) ||
      !same_shape(equality, p.num_equality, run, system.eq_jacobians) ||
      !records_fit(system, unilateral.params, equality.params)) {
    return false;
  }
  refill_values(unilateral, system.uni_jacobians);
  refill_values(equality, system.eq_jacobians);
  for (std::size_t j = 0; j < unilateral.params.size(); ++j) {
    store_unilateral_record(system, j, IslandUnilateralConstraintsWriter::record_of(unilateral.params[j]));
  }
  for (std::size_t j = 0; j < equality.params.size(); ++j) {
    system.eq_position_error[j] = equality.params[j].bias;
    system.eq_inv_eff_mass_scale[j] = equality.params[j].diag_scale;
    system.eq_inv_eff_mass_add[j] = equality.params[j].compliance;
  }
  return true;
}

}  // namespace tarvensim_core::pipeline::constraints

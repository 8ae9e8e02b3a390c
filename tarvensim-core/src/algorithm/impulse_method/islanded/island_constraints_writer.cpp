#include "tarvensim_core/algorithm/impulse_method/islanded/island_constraints_writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include <fmt/format.h>

#include "algorithm/impulse_method/islanded/row_entry_checks.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/x86_lanes.hpp"
#include "tarvensim_core/algorithm/impulse_method/islanded/islanded_dynamic_system.hpp"

namespace tarvensim_core::algorithm::impulse_method {

namespace {

/// The fault of a row entry on `dof` that the island cannot take, checked in this
/// order: the DOF outside either map ("index out of bounds: …"), outside the island,
/// its local index outside the island ("index out of bounds: …").
[[noreturn, gnu::cold, gnu::noinline]] void entry_fault(const IslandRowMaps& maps, std::uint64_t island,
                                                        std::uint64_t num_dofs, std::uint64_t dof) {
  tarven_utils::checked_index(dof, maps.dof_to_island.size());
  tarven_utils::checked_index(dof, maps.dof_to_local.size());
  if (maps.dof_to_island[dof] != island) {
    tarven_utils::fault(fmt::format("constraint row entry on DOF {} lies outside island {}", dof, island));
  }
  tarven_utils::index_out_of_bounds(maps.dof_to_local[dof], num_dofs);
}

void append_equality_record(IslandedDynamicSystem& system, const EqualitySourceRecord& record) {
  system.eq_position_error.push_back(record.position_error);
  system.eq_inv_eff_mass_scale.push_back(record.inv_eff_mass_scale);
  system.eq_inv_eff_mass_add.push_back(record.inv_eff_mass_add);
}

const IslandPartition& partition_of(const IslandedDynamicSystem& system, std::uint64_t island) {
  return tarven_utils::at_checked(system.partitions, island);
}

}  // namespace

void slice_range_fault(std::uint64_t start, std::uint64_t end, std::uint64_t len) {
  if (start > end) tarven_utils::fault(fmt::format("slice index starts at {} but ends at {}", start, end));
  tarven_utils::fault(fmt::format("range end index {} out of range for slice of length {}", end, len));
}

namespace detail {

IslandJacobianWriter::IslandJacobianWriter(IslandedDynamicSystem& system,
                                           algebra_sparse::csr_matrix_set::CsrMatrixSet<float>& set,
                                           const IslandRowMaps& maps, std::uint64_t island, std::uint64_t num_dofs)
    : system_(system),
      maps_(maps),
      island_(island),
      set_(set),
      num_dofs_(num_dofs),
      dof_run_start_(island < maps.island_dof_runs.size() ? maps.island_dof_runs[island] : IslandRowMaps::kNoDofRun),
      builder_(set, num_dofs, kIslandZeroThreshold) {}

bool IslandJacobianWriter::append_rows_in_dof_run(const SourceRowBlock& rows) {
  // Locals: the spans' sizes could alias the appended columns.
  const std::span<const std::uint64_t> dofs = rows.dofs;
  const std::span<const float> values = rows.values.first(dofs.size());
  const std::span<const std::uint64_t> offsets = rows.offsets;
  const std::uint64_t start = dof_run_start_;
  const std::uint64_t num_dofs = num_dofs_;
  if (start == IslandRowMaps::kNoDofRun || offsets.empty()) return false;
  const std::uint64_t base = offsets.front();
  bool appendable = true;
  AscendingCheck ascending;
  for (std::size_t r = 0; r + 1 < offsets.size(); ++r) {
    if (offsets[r + 1] <= offsets[r]) return false;  // an empty row (or offsets out of order)
    const std::uint64_t b = offsets[r] - base;
    const std::uint64_t e = offsets[r + 1] - base;
    // An ascending row whose first and last DOF lie in the run lies in it whole:
    // the run holds the island's DOFs and only those.
    appendable &= (dofs[b] >= start) & (dofs[e - 1] - start < num_dofs);
    ascending.add(dofs.subspan(b, e - b));
  }
  if (!appendable || !ascending.passed() || !all_above_threshold(values)) return false;
  std::vector<std::uint64_t>& columns = set_.col_indices;
  const std::size_t first = columns.size();
  columns.insert(columns.end(), dofs.begin(), dofs.end());
  if (start != 0) {
    for (std::size_t k = first; k < columns.size(); ++k) columns[k] -= start;
  }
  // Row r ends at its offset less the block's first, counted from the matrix's first entry.
  const std::uint64_t shift = set_.values.size() - builder_.entry_start() - base;
  set_.values.insert(set_.values.end(), values.begin(), values.end());
  std::vector<std::uint64_t>& ends = set_.row_offsets;
  const std::size_t first_end = ends.size();
  ends.resize(first_end + offsets.size() - 1);
  for (std::size_t r = 1; r < offsets.size(); ++r) ends[first_end + r - 1] = offsets[r] + shift;
  return true;
}

void IslandJacobianWriter::push_jacobian(const SourceRowEntries& entries) {
  check_range(0, entries.dofs.size(), entries.values.size());
  const std::array<std::uint64_t, 2> row_offsets = {0, entries.dofs.size()};
  if (append_rows_in_dof_run({entries.dofs, entries.values, row_offsets})) return;
  // Locals: the compiler cannot keep members in registers across the appends.
  const std::span<const std::uint64_t> island_of = maps_.dof_to_island;
  const std::span<const std::uint64_t> local_of = maps_.dof_to_local;
  const std::uint64_t island = island_;
  const std::uint64_t num_dofs = num_dofs_;
  const std::uint64_t dof_limit = std::min(island_of.size(), local_of.size());
  std::vector<std::uint64_t>& columns = set_.col_indices;
  std::vector<float>& values = set_.values;
  const std::size_t first_column = columns.size();
  const std::size_t first_value = values.size();
  const auto take_back = [&] {
    columns.resize(first_column);
    values.resize(first_value);
  };
  // Each entry is checked and appended in one pass. A row whose local indices
  // ascend and whose values all exceed the threshold (nearly every row) is then
  // complete; any other is taken back and goes through the row builder below,
  // which orders it and faults on what it cannot store. A fault leaves the matrix
  // as it was.
  bool appendable = true;
  std::uint64_t next_local = 0;  // the smallest local index that keeps the row ascending
  for (std::size_t k = 0; k < entries.dofs.size(); ++k) {
    const std::uint64_t dof = entries.dofs[k];
    if (dof >= dof_limit || island_of[dof] != island || local_of[dof] >= num_dofs) {
      take_back();
      entry_fault(maps_, island, num_dofs, dof);
    }
    const std::uint64_t local = local_of[dof];
    const float value = entries.values[k];
    appendable &= (local >= next_local) & (std::abs(value) > kIslandZeroThreshold);
    next_local = local + 1;
    columns.push_back(local);
    values.push_back(value);
  }
  if (appendable) {
    set_.row_offsets.push_back(values.size() - builder_.entry_start());
    return;
  }
  take_back();
  // Articulations of one island are numbered group by group, so a row spanning
  // two groups can arrive out of local order.
  auto& local_entries = system_.row_entries_;
  local_entries.clear();
  for (std::size_t k = 0; k < entries.dofs.size(); ++k) {
    local_entries.emplace_back(local_of[entries.dofs[k]], entries.values[k]);
  }
  std::ranges::sort(local_entries, {}, &std::pair<std::uint64_t, float>::first);
  auto row = builder_.row();
  for (const auto& [local, value] : local_entries) row.push(local, value);
}

}  // namespace detail

IslandUnilateralConstraintsWriter::IslandUnilateralConstraintsWriter(IslandedDynamicSystem& system,
                                                                     const IslandRowMaps& maps, std::uint64_t island)
    : IslandJacobianWriter(system, system.uni_jacobians, maps, island, partition_of(system, island).num_dofs),
      first_row_(partition_of(system, island).unilateral_start) {}

void IslandUnilateralConstraintsWriter::push(const SourceRowEntries& entries, const UnilateralSourceRecord& record) {
  append_unilateral_record(system_, maps_.unilateral_old_to_new, first_row_, record);
  push_jacobian(entries);
}

IslandEqualityConstraintsWriter::IslandEqualityConstraintsWriter(IslandedDynamicSystem& system,
                                                                 const IslandRowMaps& maps, std::uint64_t island)
    : IslandJacobianWriter(system, system.eq_jacobians, maps, island, partition_of(system, island).num_dofs) {}

void IslandEqualityConstraintsWriter::push(const SourceRowEntries& entries, const EqualitySourceRecord& record) {
  append_equality_record(system_, record);
  push_jacobian(entries);
}

void IslandEqualityConstraintsWriter::push_record(const EqualitySourceRecord& record) {
  append_equality_record(system_, record);
}

}  // namespace tarvensim_core::algorithm::impulse_method

#include "pipeline/constraints/island_row_copy.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "algorithm/impulse_method/islanded/row_entry_checks.hpp"

namespace tarvensim_core::pipeline::constraints {

namespace {

using algebra_sparse::csr_matrix_set::CsrMatrixSet;
using algorithm::impulse_method::AscendingCheck;
using algorithm::impulse_method::IslandedDynamicSystem;
using algorithm::impulse_method::IslandPartition;
using algorithm::impulse_method::IslandRowMaps;
using algorithm::impulse_method::all_above_threshold;
using algorithm::impulse_method::kIslandZeroThreshold;
using algorithm::impulse_method::solver::constraint::TangentFriction;

/// Grows `values` by `count` entries and returns the first new one, for a pass that
/// writes them through a pointer.
template <class T>
T* grown_by(std::vector<T>& values, std::uint64_t count) {
  const std::size_t size = values.size();
  values.resize(size + count);
  return values.data() + size;
}

/// The lengths of a row set's five arrays, to take a refused copy back to.
struct RowSetLengths {
  explicit RowSetLengths(const CsrMatrixSet<float>& set)
      : columns(set.col_indices.size()),
        values(set.values.size()),
        row_offsets(set.row_offsets.size()),
        col_counts(set.col_counts.size()),
        ranges(set.ranges.size()) {}

  void take_back(CsrMatrixSet<float>& set) const {
    set.col_indices.resize(columns);
    set.values.resize(values);
    set.row_offsets.resize(row_offsets);
    set.col_counts.resize(col_counts);
    set.ranges.resize(ranges);
  }

  std::size_t columns, values, row_offsets, col_counts, ranges;
};

/// False, with the row set taken back to `lengths`.
bool refuse(const RowSetLengths& lengths, CsrMatrixSet<float>& set) {
  lengths.take_back(set);
  return false;
}

/// Orders a row's entries by column (insertion sort: a row is a few entries), moving
/// each value with its column. False when two entries share a column.
bool sort_row(std::uint64_t* columns, float* values, std::uint64_t count) {
  for (std::uint64_t k = 1; k < count; ++k) {
    const std::uint64_t column = columns[k];
    const float value = values[k];
    std::uint64_t at = k;
    for (; at > 0 && columns[at - 1] > column; --at) {
      columns[at] = columns[at - 1];
      values[at] = values[at - 1];
    }
    columns[at] = column;
    values[at] = value;
  }
  for (std::uint64_t k = 1; k < count; ++k) {
    if (columns[k - 1] == columns[k]) return false;
  }
  return true;
}

/// Where the entries go: the row set's column and value arrays from the first new entry.
struct EntryTarget {
  std::uint64_t* columns;
  float* values;
};

/// A row's entries in the island numbering of an island that is one run of world DOFs
/// (local = DOF − `run`): false unless every one lies in the island and exceeds the
/// threshold. `ascending` is cleared where the locals do not ascend.
bool map_row_in_run(const std::uint64_t* dofs, const float* values, std::uint64_t n, std::uint64_t run,
                    std::uint64_t num_dofs, EntryTarget to, bool& ascending) {
  bool fits = true;
  std::uint64_t next_local = 0;  // the smallest local index that keeps the row ascending
  for (std::uint64_t k = 0; k < n; ++k) {
    const std::uint64_t local = dofs[k] - run;
    const float value = values[k];
    fits &= (local < num_dofs) & (std::abs(value) > kIslandZeroThreshold);
    ascending &= local >= next_local;
    next_local = local + 1;
    to.columns[k] = local;
    to.values[k] = value;
  }
  return fits;
}

/// The same for any island, each DOF's island and local index read off the maps.
bool map_row_by_lookup(const std::uint64_t* dofs, const float* values, std::uint64_t n, const IslandRowMaps& maps,
                       std::uint64_t island, std::uint64_t num_dofs, EntryTarget to, bool& ascending) {
  const std::uint64_t* const island_of = maps.dof_to_island.data();
  const std::uint64_t* const local_of = maps.dof_to_local.data();
  const std::uint64_t dof_limit = std::min(maps.dof_to_island.size(), maps.dof_to_local.size());
  bool fits = true;
  std::uint64_t next_local = 0;
  for (std::uint64_t k = 0; k < n; ++k) {
    const std::uint64_t dof = dofs[k];
    if (dof >= dof_limit) return false;
    const std::uint64_t local = local_of[dof];
    const float value = values[k];
    fits &= (island_of[dof] == island) & (local < num_dofs) & (std::abs(value) > kIslandZeroThreshold);
    ascending &= local >= next_local;
    next_local = local + 1;
    to.columns[k] = local;
    to.values[k] = value;
  }
  return fits;
}

/// Buffer rows first … first + m − 1, consecutive, into an island numbered as one run
/// of world DOFs from `run`, as one block when each row is non-empty, ascending, inside
/// the island and above the threshold (nearly every block): columns their DOFs less
/// `run`, values as they are, and row r's end `end_base` + its entries from the block's
/// first. False, with nothing written, otherwise. The caller has checked that the
/// block's entries lie in the buffer and fit the target.
bool copy_block_in_run(std::span<const std::uint64_t> offsets, const std::uint64_t* dofs, const float* values,
                       std::uint64_t first, std::uint64_t m, std::uint64_t run, std::uint64_t num_dofs,
                       EntryTarget to, std::uint64_t* ends, std::uint64_t end_base) {
  const std::uint64_t base = offsets[first];
  AscendingCheck ascending;
  bool inside = true;
  for (std::uint64_t r = first; r < first + m; ++r) {
    const std::uint64_t begin = offsets[r];
    const std::uint64_t end = offsets[r + 1];
    if (end <= begin) return false;
    // An ascending row whose first and last DOF lie in the run lies in it whole.
    inside &= (dofs[begin] >= run) & (dofs[end - 1] - run < num_dofs);
    ascending.add({dofs + begin, end - begin});
  }
  const std::uint64_t n = offsets[first + m] - base;
  if (!inside || !ascending.passed() || !all_above_threshold({values + base, n})) return false;
  for (std::uint64_t k = 0; k < n; ++k) to.columns[k] = dofs[base + k] - run;
  std::copy_n(values + base, n, to.values);
  for (std::uint64_t r = first; r < first + m; ++r) ends[r - first] = end_base + offsets[r + 1] - base;
  return true;
}

/// The Jacobian rows of one buffer, island by island, then every row's per-row values
/// (`records.write_all`). False, with the row set and the records taken back, at the
/// first row the writers would refuse.
template <class Buffer, class Records>
bool copy_rows(const Buffer& buffer, std::span<const std::uint64_t> new_to_old, const IslandRowMaps& maps,
               std::span<const IslandPartition> partitions, std::uint64_t IslandPartition::*start,
               std::uint64_t IslandPartition::*count, CsrMatrixSet<float>& set, Records& records) {
  const std::uint64_t rows = new_to_old.size();
  const std::span<const std::uint64_t> offsets = buffer.row_offsets;
  if (offsets.size() != rows + 1 || buffer.params.size() < rows) return false;
  const std::uint64_t entry_end = offsets.back();
  if (entry_end < offsets.front() || entry_end > buffer.col_indices.size() || entry_end > buffer.values.size()) {
    return false;
  }
  for (const IslandPartition& p : partitions) {
    if (p.*start > rows || p.*count > rows - p.*start) return false;
  }
  // Every buffer row is one island-order row: the entries of all of them.
  const std::uint64_t total = entry_end - offsets.front();
  const RowSetLengths lengths(set);
  const EntryTarget target{grown_by(set.col_indices, total), grown_by(set.values, total)};
  // Per island its leading 0 and one end a row.
  std::uint64_t* const ends = grown_by(set.row_offsets, rows + partitions.size());
  const std::uint64_t* const dofs = buffer.col_indices.data();
  const float* const source_values = buffer.values.data();
  std::uint64_t written = 0;
  std::uint64_t* end_at = ends;
  for (std::uint64_t i = 0; i < partitions.size(); ++i) {
    const IslandPartition& p = partitions[i];
    const std::uint64_t island_first_entry = written;
    const std::uint64_t* const island_first_end = end_at;
    *end_at++ = 0;
    // An island numbered as one run of world DOFs: local = DOF − the run's first DOF.
    const std::uint64_t run = i < maps.island_dof_runs.size() ? maps.island_dof_runs[i] : IslandRowMaps::kNoDofRun;
    const std::uint64_t num_dofs = p.num_dofs;
    // Buffer row r on its own, checked entry by entry.
    const auto copy_row = [&](std::uint64_t r) {
      const std::uint64_t begin = offsets[r];
      const std::uint64_t end = offsets[r + 1];
      if (begin >= end || end > entry_end || end - begin > total - written) return false;
      const std::uint64_t n = end - begin;
      const EntryTarget row{target.columns + written, target.values + written};
      bool ascending = true;
      const bool fits = run != IslandRowMaps::kNoDofRun
                            ? map_row_in_run(dofs + begin, source_values + begin, n, run, num_dofs, row, ascending)
                            : map_row_by_lookup(dofs + begin, source_values + begin, n, maps, i, num_dofs, row,
                                                ascending);
      // A row spanning two groups of an island can arrive out of local order.
      if (!fits || (!ascending && !sort_row(row.columns, row.values, n))) return false;
      written += n;
      *end_at++ = written - island_first_entry;
      return true;
    };
    const std::span<const std::uint64_t> island_rows = new_to_old.subspan(p.*start, p.*count);
    for (std::uint64_t j = 0; j < island_rows.size();) {
      const std::uint64_t first = island_rows[j];
      // The run of island rows that are consecutive buffer rows.
      std::uint64_t m = 1;
      while (j + m < island_rows.size() && island_rows[j + m] == first + m) ++m;
      if (first >= rows || m > rows - first) return refuse(lengths, set);
      const std::uint64_t block_begin = offsets[first];
      const std::uint64_t block_end = offsets[first + m];
      const bool block_fits =
          block_begin <= block_end && block_end <= entry_end && block_end - block_begin <= total - written;
      if (block_fits && run != IslandRowMaps::kNoDofRun &&
          copy_block_in_run(offsets, dofs, source_values, first, m, run, num_dofs,
                            {target.columns + written, target.values + written}, end_at,
                            written - island_first_entry)) {
        written += block_end - block_begin;
        end_at += m;
      } else {
        for (std::uint64_t r = first; r < first + m; ++r) {
          if (!copy_row(r)) return refuse(lengths, set);
        }
      }
      j += m;
    }
    set.col_counts.push_back(num_dofs);
    set.ranges.push_back({lengths.values + island_first_entry, written - island_first_entry,
                          lengths.row_offsets + static_cast<std::uint64_t>(island_first_end - ends),
                          island_rows.size() + 1});
  }
  // Rows not every one taken once (the map is no permutation of the buffer's rows).
  if (written != total) return refuse(lengths, set);
  if (!records.write_all(buffer.params, new_to_old, partitions, start, count)) return refuse(lengths, set);
  return true;
}

/// Calls `write(island-order row, its buffer row, the island's first row)` for every
/// row of every island; false as soon as one returns false.
template <class Write>
bool each_island_row(std::span<const std::uint64_t> new_to_old, std::span<const IslandPartition> partitions,
                     std::uint64_t IslandPartition::*start, std::uint64_t IslandPartition::*count, Write&& write) {
  for (const IslandPartition& p : partitions) {
    const std::uint64_t first_row = p.*start;
    for (std::uint64_t j = first_row; j < first_row + p.*count; ++j) {
      if (!write(j, new_to_old[j], first_row)) return false;
    }
  }
  return true;
}

/// A unilateral row's seven values and its friction record, the normal row made
/// island-local: its island-order position − the island's first row.
class UnilateralRecords {
public:
  UnilateralRecords(IslandedDynamicSystem& system, std::span<const std::uint64_t> old_to_new)
      : system_(system), old_to_new_(old_to_new), length_(system.uni_tangent_friction.size()) {}

  /// Every row's records, each array grown once; false, with the arrays as they were,
  /// at a friction row whose normal row is no buffer row.
  bool write_all(std::span<const force::UnilateralForceParams> params, std::span<const std::uint64_t> new_to_old,
                 std::span<const IslandPartition> partitions, std::uint64_t IslandPartition::*start,
                 std::uint64_t IslandPartition::*count) {
    const std::uint64_t rows = new_to_old.size();
    float* const bounciness = grown_by(system_.uni_bounciness, rows);
    float* const position_error = grown_by(system_.uni_position_error, rows);
    float* const scale = grown_by(system_.uni_inv_eff_mass_scale, rows);
    float* const add = grown_by(system_.uni_inv_eff_mass_add, rows);
    float* const floor = grown_by(system_.uni_inv_eff_mass_floor, rows);
    float* const lower = grown_by(system_.uni_lambda_lower_bound, rows);
    float* const upper = grown_by(system_.uni_lambda_upper_bound, rows);
    TangentFriction* const friction = grown_by(system_.uni_tangent_friction, rows);
    const std::uint64_t* const old_to_new = old_to_new_.data();
    const std::uint64_t normal_rows = old_to_new_.size();
    const bool written = each_island_row(new_to_old, partitions, start, count,
                                         [&](std::uint64_t j, std::uint64_t r, std::uint64_t first_row) {
      const force::UnilateralForceParams& row = params[r];
      const bool is_friction = (row.kind & 1u) != 0;
      if (is_friction && row.normal_jacobi_index >= normal_rows) return false;
      bounciness[j] = row.bounciness;
      position_error[j] = row.bias;
      scale[j] = row.diag_scale;
      add[j] = row.compliance;
      floor[j] = row.inv_eff_mass_floor;
      lower[j] = row.lower;
      upper[j] = row.upper;
      friction[j] = is_friction
                        ? TangentFriction{1, old_to_new[row.normal_jacobi_index] - first_row, row.friction_coefficient}
                        : TangentFriction{};
      return true;
    });
    if (!written) take_back();
    return written;
  }

private:
  void take_back() {
    for (auto* values : {&system_.uni_bounciness, &system_.uni_position_error, &system_.uni_inv_eff_mass_scale,
                         &system_.uni_inv_eff_mass_add, &system_.uni_inv_eff_mass_floor,
                         &system_.uni_lambda_lower_bound, &system_.uni_lambda_upper_bound}) {
      values->resize(length_);
    }
    system_.uni_tangent_friction.resize(length_);
  }

  IslandedDynamicSystem& system_;
  std::span<const std::uint64_t> old_to_new_;
  std::size_t length_;
};

/// An equality row's three values.
class EqualityRecords {
public:
  explicit EqualityRecords(IslandedDynamicSystem& system) : system_(system) {}

  bool write_all(std::span<const force::ForceParams> params, std::span<const std::uint64_t> new_to_old,
                 std::span<const IslandPartition> partitions, std::uint64_t IslandPartition::*start,
                 std::uint64_t IslandPartition::*count) {
    const std::uint64_t rows = new_to_old.size();
    float* const position_error = grown_by(system_.eq_position_error, rows);
    float* const scale = grown_by(system_.eq_inv_eff_mass_scale, rows);
    float* const add = grown_by(system_.eq_inv_eff_mass_add, rows);
    return each_island_row(new_to_old, partitions, start, count,
                           [&](std::uint64_t j, std::uint64_t r, std::uint64_t /*first_row*/) {
      position_error[j] = params[r].bias;
      scale[j] = params[r].diag_scale;
      add[j] = params[r].compliance;
      return true;
    });
  }

private:
  IslandedDynamicSystem& system_;
};

}  // namespace

bool copy_unilateral_rows(const buffer::UnilateralBuffer& buffer, std::span<const std::uint64_t> new_to_old,
                          const IslandRowMaps& maps, IslandedDynamicSystem& system) {
  UnilateralRecords records(system, maps.unilateral_old_to_new);
  return copy_rows(buffer, new_to_old, maps, system.partitions, &IslandPartition::unilateral_start,
                   &IslandPartition::num_unilateral, system.uni_jacobians, records);
}

bool copy_equality_rows(const buffer::EqualityBuffer& buffer, std::span<const std::uint64_t> new_to_old,
                        const IslandRowMaps& maps, IslandedDynamicSystem& system) {
  EqualityRecords records(system);
  return copy_rows(buffer, new_to_old, maps, system.partitions, &IslandPartition::equality_start,
                   &IslandPartition::num_equality, system.eq_jacobians, records);
}

}  // namespace tarvensim_core::pipeline::constraints

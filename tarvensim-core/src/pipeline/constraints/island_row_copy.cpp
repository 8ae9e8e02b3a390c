#include "pipeline/constraints/island_row_copy.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "algorithm/impulse_method/islanded/row_entry_checks.hpp"

namespace tarvensim_core::pipeline::constraints {

namespace {

using algebra_sparse::csr_matrix_set::CsrMatrixSet;
using algorithm::impulse_method::AscendingCheck;
using algorithm::impulse_method::IslandedDynamicSystem;
using algorithm::impulse_method::IslandUnilateralConstraintsWriter;
using algorithm::impulse_method::IslandPartition;
using algorithm::impulse_method::IslandRowMaps;
using algorithm::impulse_method::all_above_threshold;
using algorithm::impulse_method::all_shifted_equal;
using algorithm::impulse_method::kIslandZeroThreshold;
using algorithm::impulse_method::UnilateralSourceRecord;
using algorithm::impulse_method::solver::constraint::TangentFriction;

/// Where a row's entries went: the row set's column and value arrays from its first.
struct EntryTarget {
  std::uint64_t* columns;
  float* values;
};

/// Appends `n` source entries to the row set as they are, for the caller to map in
/// place: the arrays grow by a copy of them, not by zeros written first.
EntryTarget appended(CsrMatrixSet<float>& set, const std::uint64_t* dofs, const float* values, std::uint64_t n) {
  set.col_indices.insert(set.col_indices.end(), dofs, dofs + n);
  set.values.insert(set.values.end(), values, values + n);
  return {set.col_indices.data() + (set.col_indices.size() - n), set.values.data() + (set.values.size() - n)};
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

/// A row's columns in the island numbering of an island that is one run of world DOFs
/// (local = DOF − `run`), written over the row's copied DOFs: false unless every one
/// lies in the island. `ascending` is cleared where the locals do not ascend.
bool map_row_in_run(std::uint64_t* columns, std::uint64_t n, std::uint64_t run, std::uint64_t num_dofs,
                    bool& ascending) {
  bool fits = true;
  std::uint64_t next_local = 0;  // the smallest local index that keeps the row ascending
  for (std::uint64_t k = 0; k < n; ++k) {
    const std::uint64_t local = columns[k] - run;
    fits &= local < num_dofs;
    ascending &= local >= next_local;
    next_local = local + 1;
    columns[k] = local;
  }
  return fits;
}

/// The same for any island, each DOF's island and local index read off the maps.
bool map_row_by_lookup(std::uint64_t* columns, std::uint64_t n, const IslandRowMaps& maps, std::uint64_t island,
                       std::uint64_t num_dofs, bool& ascending) {
  const std::uint64_t* const island_of = maps.dof_to_island.data();
  const std::uint64_t* const local_of = maps.dof_to_local.data();
  const std::uint64_t dof_limit = std::min(maps.dof_to_island.size(), maps.dof_to_local.size());
  bool fits = true;
  std::uint64_t next_local = 0;
  for (std::uint64_t k = 0; k < n; ++k) {
    const std::uint64_t dof = columns[k];
    if (dof >= dof_limit) return false;
    const std::uint64_t local = local_of[dof];
    fits &= (island_of[dof] == island) & (local < num_dofs);
    ascending &= local >= next_local;
    next_local = local + 1;
    columns[k] = local;
  }
  return fits;
}

/// Buffer rows first … first + m − 1, consecutive, into an island numbered as one run
/// of world DOFs from `run`, as one block when each row is non-empty, ascending, inside
/// the island and above the threshold (nearly every block): columns their DOFs less
/// `run`, values as they are, and row r's end `end_base` + its entries from the block's
/// first. False, with nothing appended, otherwise. The caller has checked that the
/// block's entries lie in the buffer.
bool append_block_in_run(std::span<const std::uint64_t> offsets, const std::uint64_t* dofs, const float* values,
                         std::uint64_t first, std::uint64_t m, std::uint64_t run, std::uint64_t num_dofs,
                         std::uint64_t end_base, CsrMatrixSet<float>& set) {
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
  const EntryTarget to = appended(set, dofs + base, values + base, n);
  if (run != 0) {
    for (std::uint64_t k = 0; k < n; ++k) to.columns[k] -= run;
  }
  for (std::uint64_t r = first; r < first + m; ++r) set.row_offsets.push_back(end_base + offsets[r + 1] - base);
  return true;
}

/// The Jacobian rows of one buffer, island by island, then every row's per-row values
/// (`records.append`). False, with the row set and the records taken back, at the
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
  // The islands' rows one after another, all of them: island order is row order.
  std::uint64_t next_row = 0;
  for (const IslandPartition& p : partitions) {
    if (p.*start != next_row || p.*count > rows - next_row) return false;
    next_row += p.*count;
  }
  if (next_row != rows) return false;
  // Every buffer row is one island-order row: the entries of all of them, room for
  // which is made once.
  const std::uint64_t total = entry_end - offsets.front();
  const RowSetLengths lengths(set);
  set.col_indices.reserve(lengths.columns + total);
  set.values.reserve(lengths.values + total);
  // Per island its leading 0 and one end a row.
  set.row_offsets.reserve(lengths.row_offsets + rows + partitions.size());
  const std::uint64_t* const dofs = buffer.col_indices.data();
  const float* const source_values = buffer.values.data();
  std::uint64_t written = 0;
  for (std::uint64_t i = 0; i < partitions.size(); ++i) {
    const IslandPartition& p = partitions[i];
    const std::uint64_t island_first_entry = written;
    const std::uint64_t island_first_end = set.row_offsets.size();
    set.row_offsets.push_back(0);
    // An island numbered as one run of world DOFs: local = DOF − the run's first DOF.
    const std::uint64_t run = i < maps.island_dof_runs.size() ? maps.island_dof_runs[i] : IslandRowMaps::kNoDofRun;
    const std::uint64_t num_dofs = p.num_dofs;
    // Buffer rows first … first + m − 1, whose entries lie in the buffer, copied as one
    // block, then each row checked and mapped in place.
    const auto append_rows = [&](std::uint64_t first, std::uint64_t m) {
      const std::uint64_t block_begin = offsets[first];
      const EntryTarget block =
          appended(set, dofs + block_begin, source_values + block_begin, offsets[first + m] - block_begin);
      if (!all_above_threshold({block.values, offsets[first + m] - block_begin})) return false;
      for (std::uint64_t r = first; r < first + m; ++r) {
        const std::uint64_t begin = offsets[r];
        const std::uint64_t end = offsets[r + 1];
        // Rows that do not ascend through the block's entries would leave it.
        if (begin >= end) return false;
        const std::uint64_t n = end - begin;
        const EntryTarget row{block.columns + (begin - block_begin), block.values + (begin - block_begin)};
        bool ascending = true;
        const bool fits = run != IslandRowMaps::kNoDofRun
                              ? map_row_in_run(row.columns, n, run, num_dofs, ascending)
                              : map_row_by_lookup(row.columns, n, maps, i, num_dofs, ascending);
        // A row spanning two groups of an island can arrive out of local order.
        if (!fits || (!ascending && !sort_row(row.columns, row.values, n))) return false;
        written += n;
        set.row_offsets.push_back(written - island_first_entry);
      }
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
      if (!block_fits) return refuse(lengths, set);
      if (run != IslandRowMaps::kNoDofRun && append_block_in_run(offsets, dofs, source_values, first, m, run, num_dofs,
                                                                 written - island_first_entry, set)) {
        written += block_end - block_begin;
      } else if (!append_rows(first, m)) {
        return refuse(lengths, set);
      }
      j += m;
    }
    set.col_counts.push_back(num_dofs);
    set.ranges.push_back({lengths.values + island_first_entry, written - island_first_entry, island_first_end,
                          island_rows.size() + 1});
  }
  // Rows not every one taken once (the map is no permutation of the buffer's rows).
  if (written != total) return refuse(lengths, set);
  if (!records.append(buffer.params, new_to_old, partitions, start, count)) return refuse(lengths, set);
  return true;
}

/// `values` grown by `n` quiet NaNs, and where the first of them is: the rows' values
/// are then stored through it in one pass over the rows, where an append a value stored
/// the array's end again after each. A NaN, not 0: a slot the pass missed shows, and
/// the fill is a loop of packet stores where zeros went through `memset`.
float* grown_by(std::vector<float>& values, std::size_t n) {
  values.resize(values.size() + n, std::numeric_limits<float>::quiet_NaN());
  return values.data() + (values.size() - n);
}

/// A unilateral row's seven values and its friction record (`record_of`, the fields it
/// maps), the normal row made island-local: its island-order position − the island's
/// first row.
class UnilateralRecords {
public:
  UnilateralRecords(IslandedDynamicSystem& system, std::span<const std::uint64_t> old_to_new)
      : system_(system), old_to_new_(old_to_new) {}

  /// Every row's records in island order, each array grown once; false, with nothing
  /// appended, at a friction row whose normal row is no buffer row.
  bool append(std::span<const force::UnilateralForceParams> params, std::span<const std::uint64_t> new_to_old,
              std::span<const IslandPartition> partitions, std::uint64_t IslandPartition::*start,
              std::uint64_t IslandPartition::*count) const {
    using Params = force::UnilateralForceParams;
    IslandedDynamicSystem& s = system_;
    const std::size_t n = new_to_old.size();
    const RecordLengths lengths(s);
    float* const bounciness = grown_by(s.uni_bounciness, n);
    float* const position_error = grown_by(s.uni_position_error, n);
    float* const scale = grown_by(s.uni_inv_eff_mass_scale, n);
    float* const add = grown_by(s.uni_inv_eff_mass_add, n);
    float* const floor = grown_by(s.uni_inv_eff_mass_floor, n);
    float* const lower = grown_by(s.uni_lambda_lower_bound, n);
    float* const upper = grown_by(s.uni_lambda_upper_bound, n);
    std::vector<TangentFriction>& friction = s.uni_tangent_friction;
    friction.reserve(friction.size() + n);
    const Params* const source = params.data();
    const std::span<const std::uint64_t> old_to_new = old_to_new_;
    bool normals_fit = true;
    for (const IslandPartition& p : partitions) {
      const std::uint64_t first_row = p.*start;
      const std::uint64_t end_row = first_row + p.*count;
      for (std::uint64_t j = first_row; j < end_row; ++j) {
        const UnilateralSourceRecord record = IslandUnilateralConstraintsWriter::record_of(source[new_to_old[j]]);
        bounciness[j] = record.bounciness;
        position_error[j] = record.position_error;
        scale[j] = record.inv_eff_mass_scale;
        add[j] = record.inv_eff_mass_add;
        floor[j] = record.inv_eff_mass_floor;
        lower[j] = record.lambda_lower_bound;
        upper[j] = record.lambda_upper_bound;
        const bool normal_fits = record.normal_row < old_to_new.size();
        normals_fit &= !record.is_friction || normal_fits;
        friction.push_back(normal_fits ? record.friction_in_island<TangentFriction>(old_to_new, first_row)
                                       : TangentFriction{});
      }
    }
    if (!normals_fit) lengths.take_back(s);
    return normals_fit;
  }

private:
  /// The lengths of the per-row arrays, to take a refused append back to.
  struct RecordLengths {
    explicit RecordLengths(const IslandedDynamicSystem& s)
        : values(s.uni_bounciness.size()), frictions(s.uni_tangent_friction.size()) {}

    void take_back(IslandedDynamicSystem& s) const {
      for (std::vector<float>* array : {&s.uni_bounciness, &s.uni_position_error, &s.uni_inv_eff_mass_scale,
                                        &s.uni_inv_eff_mass_add, &s.uni_inv_eff_mass_floor,
                                        &s.uni_lambda_lower_bound, &s.uni_lambda_upper_bound}) {
        array->resize(values);
      }
      s.uni_tangent_friction.resize(frictions);
    }

    std::size_t values, frictions;
  };

  IslandedDynamicSystem& system_;
  std::span<const std::uint64_t> old_to_new_;
};
/// An equality row's three values.
class EqualityRecords {
public:
  explicit EqualityRecords(IslandedDynamicSystem& system) : system_(system) {}

  bool append(std::span<const force::ForceParams> params, std::span<const std::uint64_t> new_to_old,
              std::span<const IslandPartition> /*partitions*/, std::uint64_t IslandPartition::* /*start*/,
              std::uint64_t IslandPartition::* /*count*/) const {
    using Params = force::ForceParams;
    IslandedDynamicSystem& s = system_;
    const std::size_t n = new_to_old.size();
    float* const position_error = grown_by(s.eq_position_error, n);
    float* const scale = grown_by(s.eq_inv_eff_mass_scale, n);
    float* const add = grown_by(s.eq_inv_eff_mass_add, n);
    const Params* const source = params.data();
    for (std::size_t j = 0; j < n; ++j) {
      const Params& row = source[new_to_old[j]];
      position_error[j] = row.bias;
      scale[j] = row.diag_scale;
      add[j] = row.compliance;
    }
    return true;
  }

private:
  IslandedDynamicSystem& system_;
};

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
  // The inner row ends, rows 1 … rows − 1 (none for a set of no rows).
  const std::uint64_t inner_ends = rows > 0 ? rows - 1 : 0;
  return all_shifted_equal(offsets.data() + 1, base, set.row_offsets.data() + 1, inner_ends) &&
         all_shifted_equal(buffer.col_indices.data() + base, run, set.col_indices.data(), n) &&
         all_above_threshold({buffer.values.data() + base, n});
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

#pragma once

// Writers that copy constraint rows from the plug-ins' row buffers into one
// island of the islanded system, their columns mapped to island-local DOFs.

#include <cstdint>
#include <limits>
#include <optional>
#include <ranges>
#include <span>

#include "algebra_sparse/csr_matrix_set.hpp"
#include "tarven_utils/index_check.hpp"

namespace tarvensim_core::algorithm::impulse_method {

class IslandedDynamicSystem;

/// Zero threshold of the island rows: stored coefficients exceed it in magnitude.
inline constexpr float kIslandZeroThreshold = 1e-10f;

/// The maps a writer needs from the constraint island hierarchy.
struct IslandRowMaps {
  /// World DOF → index inside its island.
  std::span<const std::uint64_t> dof_to_local;
  /// World DOF → its island.
  std::span<const std::uint64_t> dof_to_island;
  /// Unilateral buffer row → stored (island-order) row position.
  std::span<const std::uint64_t> unilateral_old_to_new;
  /// Per island, the world DOF of its local DOF 0 when its DOFs are one run of
  /// world DOFs numbered in world order (local = DOF − that DOF), else kNoDofRun.
  /// May be empty: every row then maps each DOF on its own.
  std::span<const std::uint64_t> island_dof_runs = {};

  static constexpr std::uint64_t kNoDofRun = std::numeric_limits<std::uint64_t>::max();
};

/// The per-row values of a unilateral source row.
struct UnilateralSourceRecord {
  bool is_friction = false;
  /// Friction rows: the buffer row of the normal row.
  std::uint64_t normal_row = 0;
  float friction_coefficient = 0.0f;
  float bounciness = 0.0f;
  float inv_eff_mass_scale = 1.0f;
  float inv_eff_mass_add = 0.0f;
  float inv_eff_mass_floor = 0.0f;
  float position_error = 0.0f;
  float lambda_lower_bound = 0.0f;
  float lambda_upper_bound = 0.0f;

  /// The friction record of the row, a `Friction` (the solver's tangent friction):
  /// for a friction row its normal row made island-local (the normal row's stored
  /// position `old_to_new[normal_row]`, which the caller has checked, − the island's
  /// first unilateral row), else an empty one.
  template <class Friction>
  Friction friction_in_island(std::span<const std::uint64_t> old_to_new, std::uint64_t first_row) const {
    return is_friction ? Friction{1, old_to_new[normal_row] - first_row, friction_coefficient} : Friction{};
  }
};

/// A unilateral row's seven values and its friction record appended to the system's
/// per-row arrays, the normal row made island-local (see `friction_in_island`); a
/// friction row whose normal row lies outside `old_to_new` faults ("index out of
/// bounds: …"). A template on the system so that its arrays are read where its class is
/// complete; inline, as the writers and the one-pass copy append every row through it.
template <class System>
void append_unilateral_record(System& system, std::span<const std::uint64_t> old_to_new, std::uint64_t first_row,
                              const UnilateralSourceRecord& record) {
  if (record.is_friction) tarven_utils::checked_index(record.normal_row, old_to_new.size());
  system.uni_bounciness.push_back(record.bounciness);
  system.uni_position_error.push_back(record.position_error);
  system.uni_inv_eff_mass_scale.push_back(record.inv_eff_mass_scale);
  system.uni_inv_eff_mass_add.push_back(record.inv_eff_mass_add);
  system.uni_inv_eff_mass_floor.push_back(record.inv_eff_mass_floor);
  system.uni_lambda_lower_bound.push_back(record.lambda_lower_bound);
  system.uni_lambda_upper_bound.push_back(record.lambda_upper_bound);
  using Friction = typename decltype(system.uni_tangent_friction)::value_type;
  system.uni_tangent_friction.push_back(record.template friction_in_island<Friction>(old_to_new, first_row));
}

/// The per-row values of an equality source row.
struct EqualitySourceRecord {
  float inv_eff_mass_scale = 1.0f;
  float inv_eff_mass_add = 0.0f;
  float position_error = 0.0f;
};

/// One source row's Jacobian entries over world DOFs.
struct SourceRowEntries {
  std::span<const std::uint64_t> dofs;
  std::span<const float> values;
};

/// Row `row` of a row buffer with public `row_offsets`, `col_indices` and `values`
/// (compressed rows over world DOFs). Faults when the row or its entries lie
/// outside the buffer.
template <class Buffer>
SourceRowEntries source_row_entries(const Buffer& buffer, std::uint64_t row);

/// Consecutive source rows: the entries of all of them and their count + 1 row
/// offsets into the source's entry arrays (`dofs` starts at the first offset).
struct SourceRowBlock {
  std::span<const std::uint64_t> dofs;
  std::span<const float> values;
  std::span<const std::uint64_t> offsets;
};

/// Rows first … first + count − 1 of a row buffer as one block, or nothing when
/// they, their entries or their params records do not lie inside the buffer.
template <class Buffer>
std::optional<SourceRowBlock> source_row_block(const Buffer& buffer, std::uint64_t first, std::uint64_t count);

namespace detail {

/// What both writers share: appending remapped Jacobian rows to the island's
/// matrix of one row set.
class IslandJacobianWriter {
public:
  IslandJacobianWriter(IslandedDynamicSystem& system, algebra_sparse::csr_matrix_set::CsrMatrixSet<float>& set,
                       const IslandRowMaps& maps, std::uint64_t island, std::uint64_t num_dofs);

  /// Whether the island's DOFs are one run of world DOFs (`IslandRowMaps::island_dof_runs`),
  /// so that blocks of its rows can go in one copy (`push_rows`).
  bool has_dof_run() const { return dof_run_start_ != IslandRowMaps::kNoDofRun; }

protected:
  /// Maps every entry's DOF to the island's local numbering, checks that it lies
  /// in the island, orders the entries by local index and appends them; the row
  /// end is appended even for a row without entries.
  void push_jacobian(const SourceRowEntries& entries);

  /// Appends rows that lie inside the island's run of world DOFs, each non-empty,
  /// ascending, every value above the threshold (nearly every row of an island
  /// that has a run): their columns are their DOFs less the run's start, copied
  /// whole instead of looked up and appended entry by entry. Returns false,
  /// having appended nothing, unless every row of the block is such a row.
  bool append_rows_in_dof_run(const SourceRowBlock& rows);

  IslandedDynamicSystem& system_;
  /// Held, not copied: the caller had just stored the maps' spans a word at a time,
  /// and the copy read them back in wider loads that waited for those stores.
  const IslandRowMaps& maps_;
  std::uint64_t island_;

private:
  algebra_sparse::csr_matrix_set::CsrMatrixSet<float>& set_;
  std::uint64_t num_dofs_;
  /// The island's entry of `IslandRowMaps::island_dof_runs` (kNoDofRun without one).
  std::uint64_t dof_run_start_;
  algebra_sparse::csr_matrix_set::CsrMatrixBuilder<float> builder_;
};

}  // namespace detail

/// Appends unilateral rows to one island. Each row adds its seven per-row values,
/// its friction record (the normal row made island-local:
/// stored position of the normal row − the island's first unilateral row) and
/// its Jacobian with coefficients of magnitude above 1e-10.
class IslandUnilateralConstraintsWriter : detail::IslandJacobianWriter {
public:
  IslandUnilateralConstraintsWriter(IslandedDynamicSystem& system, const IslandRowMaps& maps, std::uint64_t island);
  IslandUnilateralConstraintsWriter(IslandedDynamicSystem& system, IslandRowMaps&& maps, std::uint64_t island) = delete;

  using detail::IslandJacobianWriter::has_dof_run;

  void push(const SourceRowEntries& entries, const UnilateralSourceRecord& record);

  /// Row `row` of a unilateral row buffer: public `row_offsets`, `col_indices`,
  /// `values` and `params`, each params record with `kind` (1: friction),
  /// `normal_jacobi_index`, `friction_coefficient`, `bounciness`, `diag_scale`,
  /// `compliance`, `inv_eff_mass_floor`, `bias`, `lower` and `upper`.
  template <class Buffer>
  void push(const Buffer& source, std::uint64_t row);

  /// Rows first … first + count − 1 of such a buffer, as `push` of each in turn
  /// would append them (and with its faults); a block of rows inside the island's
  /// run of DOFs goes in one copy.
  template <class Buffer>
  void push_rows(const Buffer& source, std::uint64_t first, std::uint64_t count);

  /// The record of a params record with the fields `push` of a buffer row reads.
  template <class Params>
  static UnilateralSourceRecord record_of(const Params& params);

private:
  /// The seven per-row values and friction records of the rows of `params`, whose
  /// friction rows' normal rows lie in the row map (checked by `push_rows`), as `push`
  /// of each in turn appends them (the fields `record_of` maps), each value array grown
  /// once for the block. A template on the system so that its arrays are read where the
  /// system's class is complete.
  template <class System, class Params>
  void append_records(System& system, std::span<const Params> params) const;

  std::uint64_t first_row_;
};

/// Appends equality rows to one island: three per-row values and the Jacobian.
class IslandEqualityConstraintsWriter : detail::IslandJacobianWriter {
public:
  IslandEqualityConstraintsWriter(IslandedDynamicSystem& system, const IslandRowMaps& maps, std::uint64_t island);
  IslandEqualityConstraintsWriter(IslandedDynamicSystem& system, IslandRowMaps&& maps, std::uint64_t island) = delete;

  using detail::IslandJacobianWriter::has_dof_run;

  void push(const SourceRowEntries& entries, const EqualitySourceRecord& record);

  /// Row `row` of an equality row buffer: public `row_offsets`, `col_indices`,
  /// `values` and `params`, each params record with `diag_scale`, `compliance`
  /// and `bias`.
  template <class Buffer>
  void push(const Buffer& source, std::uint64_t row);

  /// Rows first … first + count − 1 of such a buffer, as `push` of each in turn
  /// would append them (and with its faults); a block of rows inside the island's
  /// run of DOFs goes in one copy.
  template <class Buffer>
  void push_rows(const Buffer& source, std::uint64_t first, std::uint64_t count);

private:
  void push_record(const EqualitySourceRecord& record);

  template <class Params>
  static EqualitySourceRecord record_of(const Params& params);
};

/// Faults like a slice range: "slice index starts at {start} but ends at {end}" or
/// "range end index {end} out of range for slice of length {len}".
[[noreturn]] void slice_range_fault(std::uint64_t start, std::uint64_t end, std::uint64_t len);

/// Faults like a slice range unless start ≤ end ≤ len. Inline: every row a writer
/// takes from a buffer is checked twice.
inline void check_range(std::uint64_t start, std::uint64_t end, std::uint64_t len) {
  if (start > end || end > len) slice_range_fault(start, end, len);
}

template <class Buffer>
SourceRowEntries source_row_entries(const Buffer& buffer, std::uint64_t row) {
  tarven_utils::checked_index(row + 1, buffer.row_offsets.size());
  const std::uint64_t begin = buffer.row_offsets[row];
  const std::uint64_t end = buffer.row_offsets[row + 1];
  check_range(begin, end, buffer.col_indices.size());
  check_range(begin, end, buffer.values.size());
  return {std::span<const std::uint64_t>(buffer.col_indices).subspan(begin, end - begin),
          std::span<const float>(buffer.values).subspan(begin, end - begin)};
}

template <class Buffer>
std::optional<SourceRowBlock> source_row_block(const Buffer& buffer, std::uint64_t first, std::uint64_t count) {
  const auto& offsets = buffer.row_offsets;
  if (first >= offsets.size() || count >= offsets.size() - first) return std::nullopt;
  if (count > buffer.params.size() || first > buffer.params.size() - count) return std::nullopt;
  const std::uint64_t begin = offsets[first];
  const std::uint64_t end = offsets[first + count];
  if (begin > end || end > buffer.col_indices.size() || end > buffer.values.size()) return std::nullopt;
  return SourceRowBlock{std::span<const std::uint64_t>(buffer.col_indices).subspan(begin, end - begin),
                        std::span<const float>(buffer.values).subspan(begin, end - begin),
                        std::span<const std::uint64_t>(offsets).subspan(first, count + 1)};
}

template <class Params>
UnilateralSourceRecord IslandUnilateralConstraintsWriter::record_of(const Params& params) {
  return UnilateralSourceRecord{
      .is_friction = (static_cast<std::uint64_t>(params.kind) & 1u) != 0,
      .normal_row = params.normal_jacobi_index,
      .friction_coefficient = params.friction_coefficient,
      .bounciness = params.bounciness,
      .inv_eff_mass_scale = params.diag_scale,
      .inv_eff_mass_add = params.compliance,
      .inv_eff_mass_floor = params.inv_eff_mass_floor,
      .position_error = params.bias,
      .lambda_lower_bound = params.lower,
      .lambda_upper_bound = params.upper,
  };
}

template <class Buffer>
void IslandUnilateralConstraintsWriter::push(const Buffer& source, std::uint64_t row) {
  const SourceRowEntries entries = source_row_entries(source, row);
  tarven_utils::checked_index(row, source.params.size());
  push(entries, record_of(source.params[row]));
}

template <class Buffer>
void IslandUnilateralConstraintsWriter::push_rows(const Buffer& source, std::uint64_t first, std::uint64_t count) {
  // The block goes in one copy only when no row of it can fault: its records and
  // friction rows are checked before its Jacobian rows are appended.
  const std::optional<SourceRowBlock> block = source_row_block(source, first, count);
  bool records_fit = block.has_value();
  for (std::uint64_t r = first; records_fit && r < first + count; ++r) {
    const UnilateralSourceRecord record = record_of(source.params[r]);
    records_fit = !record.is_friction || record.normal_row < maps_.unilateral_old_to_new.size();
  }
  if (records_fit && append_rows_in_dof_run(*block)) {
    append_records(system_, std::span(source.params).subspan(first, count));
    return;
  }
  for (std::uint64_t r = first; r < first + count; ++r) push(source, r);
}

template <class System, class Params>
void IslandUnilateralConstraintsWriter::append_records(System& system, std::span<const Params> params) const {
  // Each array grows once by the block and takes its values in one copy: appended a
  // value at a time, its end was stored again after each.
  const auto append = [params](auto& values, const float Params::*field) {
    const auto from = std::views::transform(params, [field](const Params& p) -> const float& { return p.*field; });
    values.insert(values.end(), from.begin(), from.end());
  };
  append(system.uni_bounciness, &Params::bounciness);
  append(system.uni_position_error, &Params::bias);
  append(system.uni_inv_eff_mass_scale, &Params::diag_scale);
  append(system.uni_inv_eff_mass_add, &Params::compliance);
  append(system.uni_inv_eff_mass_floor, &Params::inv_eff_mass_floor);
  append(system.uni_lambda_lower_bound, &Params::lower);
  append(system.uni_lambda_upper_bound, &Params::upper);
  using Friction = typename decltype(system.uni_tangent_friction)::value_type;
  // In locals: each append could change the writer's members, as far as the compiler knows.
  const std::span<const std::uint64_t> old_to_new = maps_.unilateral_old_to_new;
  const std::uint64_t first_row = first_row_;
  for (const Params& p : params) {
    system.uni_tangent_friction.push_back(record_of(p).template friction_in_island<Friction>(old_to_new, first_row));
  }
}

template <class Params>
EqualitySourceRecord IslandEqualityConstraintsWriter::record_of(const Params& params) {
  return EqualitySourceRecord{
      .inv_eff_mass_scale = params.diag_scale,
      .inv_eff_mass_add = params.compliance,
      .position_error = params.bias,
  };
}

template <class Buffer>
void IslandEqualityConstraintsWriter::push(const Buffer& source, std::uint64_t row) {
  const SourceRowEntries entries = source_row_entries(source, row);
  tarven_utils::checked_index(row, source.params.size());
  push(entries, record_of(source.params[row]));
}

template <class Buffer>
void IslandEqualityConstraintsWriter::push_rows(const Buffer& source, std::uint64_t first, std::uint64_t count) {
  const std::optional<SourceRowBlock> block = source_row_block(source, first, count);
  if (block && append_rows_in_dof_run(*block)) {
    for (std::uint64_t r = first; r < first + count; ++r) push_record(record_of(source.params[r]));
    return;
  }
  for (std::uint64_t r = first; r < first + count; ++r) push(source, r);
}

}  // namespace tarvensim_core::algorithm::impulse_method

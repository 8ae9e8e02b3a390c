#pragma once

#include <cstdint>
#include <span>

#include "algorithm/link_tree.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/articulation/articulation.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// One articulation's n × n block of the packed mass-matrix storage, column-major:
/// entry (row, col), counted from the articulation's first degree of freedom, at
/// row + col·n.
class MassMatrixBlock {
public:
  /// The block of `articulation`; "Matrix slicing out of bounds." when it does
  /// not lie inside `storage`.
  MassMatrixBlock(std::span<float> storage, const model::articulation::Articulation& articulation)
      : n_(articulation.dof_count),
        entries_(algorithm::link_tree::checked_block(storage, articulation.mass_matrix_offset,
                                                     articulation.dof_count * articulation.dof_count)),
        dof_start_(articulation.dof_start) {}

  /// Block-local index of the global degree of freedom `dof` (may lie outside the
  /// block; `require_inside` checks).
  std::uint64_t local(std::uint64_t dof) const { return dof - dof_start_; }

  /// "Matrix index out of bounds." unless the rows row … row+rows−1 and the columns
  /// col … col+cols−1 lie inside the block (an empty range always does).
  void require_inside(std::uint64_t row, std::uint64_t rows, std::uint64_t col, std::uint64_t cols) const {
    if (rows == 0 || cols == 0) return;
    if (row >= n_ || rows > n_ - row || col >= n_ || cols > n_ - col) {
      tarven_utils::fault("Matrix index out of bounds.");
    }
  }

  /// Entry (row, col), unchecked: for ranges that passed `require_inside`.
  float& entry(std::uint64_t row, std::uint64_t col) const { return entries_[row + col * n_]; }

  /// n, the block's number of rows and of columns.
  std::uint64_t size() const { return n_; }

  /// Entry (0, col), unchecked: entry (row, col) lies `row` floats on.
  float* column(std::uint64_t col) const { return entries_.data() + col * n_; }

  /// Entry (row, 0), unchecked: entry (row, col) lies col · n floats on.
  float* row(std::uint64_t row) const { return entries_.data() + row; }

private:
  std::uint64_t n_;
  std::span<float> entries_;
  std::uint64_t dof_start_;
};

}  // namespace tarvensim_core::pipeline::inertia_force

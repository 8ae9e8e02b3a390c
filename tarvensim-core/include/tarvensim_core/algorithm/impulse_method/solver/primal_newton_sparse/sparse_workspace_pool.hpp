#pragma once

// Every buffer of a sparse Newton solve of one island shape (n DOFs, a equality
// and b unilateral rows), kept per thread under a 64 MiB budget.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/hessian_slots.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/primal_newton_sparse/sparse_pattern.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse {

/// Bytes of workspaces a pool retains before evicting the least recently used.
inline constexpr std::uint64_t kSparseWorkspaceBudgetBytes = 64ull * 1024 * 1024;

/// The island's damped block-diagonal mass matrix (the effective mass), kept from
/// `prepare_effective_mass` to the solve: block k's size×size values, column by
/// column, start at block_value_offsets[k].
struct EffectiveMassSnapshot {
  std::vector<float> values;
  std::vector<std::uint64_t> block_sizes;
  /// One per block plus the total.
  std::vector<std::uint64_t> block_starts;
  /// One per block plus the total (running sums of size²).
  std::vector<std::uint64_t> block_value_offsets;
  /// The block of every DOF.
  std::vector<std::uint64_t> dof_block;

  std::uint64_t num_blocks() const { return block_sizes.size(); }
  float at(std::uint64_t block, std::uint64_t row, std::uint64_t col) const {
    return values[block_value_offsets[block] + col * block_sizes[block] + row];
  }
};

struct SparseWorkspace {
  /// A zeroed workspace for n DOFs, a equality and b unilateral rows.
  SparseWorkspace(std::uint64_t n, std::uint64_t a, std::uint64_t b);

  SparsePattern pattern;
  std::vector<float> gradient;
  /// Right-hand side, then the Newton step.
  std::vector<float> step;
  /// The step in the elimination numbering.
  std::vector<float> permuted;
  std::vector<float> trial_v;
  std::vector<float> trial_minus_reference;
  std::vector<float> eq_forces;
  std::vector<float> uni_forces;
  std::vector<float> h_values;
  std::vector<float> h_values_at_factor;
  std::vector<float> l_values;
  /// The factorisation's column of L being formed, by elimination row, and per
  /// column k the position among its rows of the next row to use it.
  std::vector<float> l_column_accumulator;
  std::vector<std::uint64_t> l_column_cursor;
  /// A supernode run's terms for the rows of the column being formed.
  std::vector<float> l_run_sum;
  EffectiveMassSnapshot effective_mass;
  /// The H slots of the mass matrix and of the solve's rows.
  HessianSlots hessian_slots;
  /// L holds the factorisation of `h_values_at_factor`.
  bool factor_valid = false;

  /// The memory held, saturating: capacities of every list and map, sizes of the
  /// dense vectors.
  std::uint64_t retained_bytes() const;
};

/// A cached workspace with its key, retained bytes and last-use stamp.
struct SparseWorkspaceEntry {
  SparseWorkspace workspace;
  std::uint64_t n;
  std::uint64_t a;
  std::uint64_t b;
  std::uint64_t bytes;
  std::uint64_t last_use;
};

/// A thread's sparse workspaces. Entries live behind stable pointers: a reference
/// stays valid until its entry is evicted.
class SparseWorkspacePool {
 public:
  /// The workspace for (n, a, b), created when missing after evicting the least
  /// recently used entries (lowest index on equal stamps) while the budget would
  /// be exceeded; a workspace above the budget alone is still created.
  SparseWorkspace& workspace(std::uint64_t n, std::uint64_t a, std::uint64_t b);

  /// Fetches the workspace and stores the damped mass matrix given by its packed
  /// block values and block boundaries (first 0, last n).
  SparseWorkspace& prepare_effective_mass(std::uint64_t n, std::uint64_t a, std::uint64_t b,
                                          std::span<const float> values, std::span<const std::uint64_t> block_offsets);

  /// Recomputes every entry's bytes and the total, then evicts least recently
  /// used entries while the total exceeds the budget (the one just used included).
  void reaccount();

  std::uint64_t retained_bytes() const { return retained_; }
  std::uint64_t clock() const { return clock_; }
  std::span<const std::unique_ptr<SparseWorkspaceEntry>> entries() const { return entries_; }

  /// A pool is reused as it is: its workspaces are the cache kept between solves.
  void reset() {}

 private:
  void evict_least_recently_used();

  std::vector<std::unique_ptr<SparseWorkspaceEntry>> entries_;
  std::uint64_t retained_ = 0;
  std::uint64_t clock_ = 0;
};

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton_sparse

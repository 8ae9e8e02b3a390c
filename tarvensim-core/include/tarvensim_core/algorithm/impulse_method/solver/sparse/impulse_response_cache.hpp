#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "algebra_sparse/csm.hpp"
#include "algebra_sparse/diagonal.hpp"
#include "tarven_utils/mem/object/object_pools.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

/// Consecutive entries of a cache row whose DOFs are consecutive: entries [begin, end) are
/// those of DOFs first_dof, first_dof + 1, ….
struct ResponseRun {
  std::uint64_t first_dof = 0;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

/// The fewest DOFs of a block for whose rows the cache keeps runs.
inline constexpr std::uint64_t kLongResponseRun = 8;

/// Row i holds the sparse vector H⁻¹·J_iᵀ: the velocity change a unit impulse on
/// constraint row i causes. Only the blocks J_i touches are covered and exact
/// zeros are not stored, so applying an impulse costs the row's entries only.
struct ImpulseResponseCache {
  /// One more than the number of rows, first 0.
  std::vector<std::uint64_t> row_offsets{0};
  /// DOF indices, ascending within a row.
  std::vector<std::uint64_t> indices;
  std::vector<float> values;
  /// A row's entries as runs of consecutive DOFs inside a block, split at its zeros, kept
  /// only for a row that touches a block of `kLongResponseRun` DOFs or more: row i's are
  /// runs [run_offsets[i], run_offsets[i + 1]). One more than the number of rows, first 0.
  std::vector<std::uint64_t> run_offsets{0};
  std::vector<ResponseRun> runs;
  /// A block's sums while a row is built (its size rounded up to eight where the sums are
  /// held in registers and stored whole).
  std::vector<float> scratch;

  std::uint64_t num_rows() const { return row_offsets.size() - 1; }
  std::span<const std::uint64_t> row_indices(std::uint64_t i) const;
  std::span<const float> row_values(std::uint64_t i) const;

  /// velocity += delta·(row i).
  void add_row_to(std::uint64_t i, float delta, std::span<float> velocity) const;

  /// Empty, capacity kept (for the object pools).
  void reset();
};

/// Fills `cache` with H⁻¹·J_iᵀ for every row of `jacobian` (H⁻¹ the inverted
/// block-diagonal inertia) and `w` with the diagonal W_i = J_i·H⁻¹·J_iᵀ. A row's
/// entries are grouped by block; each group adds w·(row j − k of the block's
/// inverse) into the block-sized scratch (k the block's first DOF). A row without
/// entries gets an empty cache row and W_i = 0.
void build_impulse_response_cache(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse_inertia,
                                  const algebra_sparse::csm::CsrMatrixView<float>& jacobian, std::span<float> w,
                                  ImpulseResponseCache& cache);

/// `build_impulse_response_cache`, unless a row is immovable with its W floor
/// (`common::is_immovable`(W_i, floors[i])): the rows with a floor are formed first, in
/// order, into `floored_rows`, and the first immovable one's index is returned (the cache and
/// W then hold nothing to read); else every row is in the cache and W, with the bits
/// `build_impulse_response_cache` gives. Empty `floors` make no row immovable.
std::optional<std::uint64_t> build_impulse_response_cache_to_immovable(
    const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse_inertia,
    const algebra_sparse::csm::CsrMatrixView<float>& jacobian, std::span<const float> floors, std::span<float> w,
    ImpulseResponseCache& cache, ImpulseResponseCache& floored_rows);

/// coupling_i = W_{i+1,i} = J_{i+1}·(cache row i) for every row i but the last, whose entry
/// is left as it is: how a unit impulse on row i moves the next row's J·v.
void next_row_couplings(const algebra_sparse::csm::CsrMatrixView<float>& jacobian, const ImpulseResponseCache& cache,
                        std::span<float> coupling);

/// velocity += Σ_i impulse_i·(cache row i), skipping rows whose impulse is exactly 0.
void warm_start_apply(const ImpulseResponseCache& cache, std::span<const float> impulses, std::span<float> velocity);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse

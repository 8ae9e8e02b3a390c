#include "tarvensim_core/algorithm/impulse_method/solver/sparse/impulse_response_cache.hpp"

#include <algorithm>

#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/index_check.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

namespace {

/// Entries reserved per row when a cache is (re)built.
constexpr std::size_t kReservedEntriesPerRow = 16;

/// Σ a_k·b_k over the indices both ascending lists share.
float sparse_dot(std::span<const std::uint64_t> ia, std::span<const float> va, std::span<const std::uint64_t> ib,
                 std::span<const float> vb) {
  float sum = 0.0f;
  std::size_t a = 0;
  std::size_t b = 0;
  while (a < ia.size() && b < ib.size()) {
    if (ia[a] < ib[b]) {
      ++a;
    } else if (ib[b] < ia[a]) {
      ++b;
    } else {
      sum += va[a] * vb[b];
      ++a;
      ++b;
    }
  }
  return sum;
}

/// Appends the block's z (`cache.scratch`, DOFs first, first + 1, …) to the cache's last row
/// without its zeros.
void append_block_entries(std::uint64_t first, ImpulseResponseCache& cache) {
  for (std::size_t l = 0; l < cache.scratch.size(); ++l) {
    if (cache.scratch[l] == 0.0f) continue;
    cache.indices.push_back(first + l);
    cache.values.push_back(cache.scratch[l]);
  }
}

/// The runs of the cache's entries [begin, end) (one row's): a run ends where the next
/// entry's DOF is not the next DOF or lies past its block's end.
void append_runs(std::uint64_t begin, std::uint64_t end,
                 const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse_inertia,
                 ImpulseResponseCache& cache) {
  const std::uint64_t* const dofs = cache.indices.data();
  std::uint64_t k = begin;
  while (k < end) {
    const std::uint64_t block_end = inverse_inertia.block_row_offsets[inverse_inertia.row_to_block[dofs[k]] + 1];
    std::uint64_t e = k + 1;
    while (e < end && dofs[e] == dofs[e - 1] + 1 && dofs[e] < block_end) ++e;
    cache.runs.push_back({dofs[k], k, e});
    k = e;
  }
}

}  // namespace

std::span<const std::uint64_t> ImpulseResponseCache::row_indices(std::uint64_t i) const {
  return std::span(indices).subspan(row_offsets[i], row_offsets[i + 1] - row_offsets[i]);
}

std::span<const float> ImpulseResponseCache::row_values(std::uint64_t i) const {
  return std::span(values).subspan(row_offsets[i], row_offsets[i + 1] - row_offsets[i]);
}

void ImpulseResponseCache::add_row_to(std::uint64_t i, float delta, std::span<float> velocity) const {
  const auto idx = row_indices(i);
  const auto val = row_values(i);
  for (std::size_t k = 0; k < idx.size(); ++k) tarven_utils::at_checked(velocity, idx[k]) += delta * val[k];
}

void ImpulseResponseCache::reset() {
  row_offsets.assign(1, 0);
  indices.clear();
  values.clear();
  run_offsets.assign(1, 0);
  runs.clear();
  scratch.clear();
}

void build_impulse_response_cache(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse_inertia,
                                  const algebra_sparse::csm::CsrMatrixView<float>& jacobian, std::span<float> w,
                                  ImpulseResponseCache& cache) {
  cache.reset();
  const std::uint64_t rows = jacobian.nrows();
  check_len_at_least(w.size(), rows);
  cache.row_offsets.reserve(rows + 1);
  cache.run_offsets.reserve(rows + 1);
  cache.indices.reserve(rows * kReservedEntriesPerRow);
  cache.values.reserve(rows * kReservedEntriesPerRow);
  for (std::uint64_t i = 0; i < rows; ++i) {
    const algebra_sparse::csv::CsVecView<float> row = jacobian.row(i);
    // W_i = Σ J_ik·z_k over J_i's entries in order, each block's as its z is formed. An
    // entry whose z_k is 0 (not stored) adds ±0 to a sum that is never −0: the sum over
    // the stored entries alone, for finite entries.
    float w_i = 0.0f;
    bool touches_long_block = false;
    std::size_t e = 0;
    while (e < row.indices.size()) {
      const std::uint64_t block = tarven_utils::at_checked(inverse_inertia.row_to_block, row.indices[e]);
      const std::uint64_t first = inverse_inertia.block_row_offsets[block];
      const std::uint64_t end = inverse_inertia.block_row_offsets[block + 1];
      if (row.indices[e] < first || row.indices[e] >= end) tarven_utils::fault("Matrix index out of bounds.");
      const auto inverse = inverse_inertia.view_block(block);
      cache.scratch.assign(end - first, 0.0f);
      // z = Σ w·(row j − first of the block's inverse) over the entries inside the block.
      const std::size_t block_entries = e;
      for (; e < row.indices.size() && row.indices[e] >= first && row.indices[e] < end; ++e) {
        const auto r = static_cast<Eigen::Index>(row.indices[e] - first);
        for (Eigen::Index l = 0; l < inverse.cols(); ++l) cache.scratch[l] += row.values[e] * inverse(r, l);
      }
      for (std::size_t k = block_entries; k < e; ++k) w_i += row.values[k] * cache.scratch[row.indices[k] - first];
      append_block_entries(first, cache);
      touches_long_block = touches_long_block || end - first >= kLongResponseRun;
    }
    cache.row_offsets.push_back(cache.indices.size());
    if (touches_long_block)
      append_runs(cache.row_offsets[i], cache.row_offsets[i + 1], inverse_inertia, cache);
    cache.run_offsets.push_back(cache.runs.size());
    w[i] = w_i;
  }
}

void next_row_couplings(const algebra_sparse::csm::CsrMatrixView<float>& jacobian, const ImpulseResponseCache& cache,
                        std::span<float> coupling) {
  const std::uint64_t rows = jacobian.nrows();
  check_len_at_least(cache.num_rows(), rows);
  check_len_at_least(coupling.size(), rows);
  for (std::uint64_t i = 0; i + 1 < rows; ++i) {
    const algebra_sparse::csv::CsVecView<float> next = jacobian.row(i + 1);
    coupling[i] = sparse_dot(next.indices, next.values, cache.row_indices(i), cache.row_values(i));
  }
}

void warm_start_apply(const ImpulseResponseCache& cache, std::span<const float> impulses, std::span<float> velocity) {
  check_len_at_least(impulses.size(), cache.num_rows());
  for (std::uint64_t i = 0; i < cache.num_rows(); ++i) {
    if (impulses[i] == 0.0f) continue;
    cache.add_row_to(i, impulses[i], velocity);
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::sparse

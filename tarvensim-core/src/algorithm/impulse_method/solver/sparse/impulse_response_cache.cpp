#include "tarvensim_core/algorithm/impulse_method/solver/sparse/impulse_response_cache.hpp"

#include <algorithm>
#include <cstdint>
#include <span>

#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/index_check.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"
#include "tarvensim_core/algorithm/impulse_method/solver/common/immovable_rows.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::sparse {

namespace {

/// Entries reserved per row when a cache is (re)built.
constexpr std::size_t kReservedEntriesPerRow = 16;

/// s[0 … d) += value·column[0 … d), four entries a packet: each entry's product and sum are
/// the scalar ones (no fused multiply-add), so the bits are those of the entry-by-entry loop.
void add_scaled_column(float value, const float* column, float* s, std::size_t d) {
  const __m128 scale = _mm_set1_ps(value);
  std::size_t l = 0;
  for (; l + 4 <= d; l += 4) {
    _mm_storeu_ps(s + l, _mm_add_ps(_mm_loadu_ps(s + l), _mm_mul_ps(scale, _mm_loadu_ps(column + l))));
  }
  for (; l < d; ++l) s[l] += value * column[l];
}

/// Lane masks: the eight lanes from kLeadingLanes + 8 − k keep the first k.
constexpr std::int32_t kLeadingLanes[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

/// `add_scaled_column` on 256-bit vectors, eight entries a packet and the last d mod 8 in one
/// masked packet: each lane's product and sum those of the baseline form (the same bits), in
/// about half its instructions on a long block and with no lane-by-lane tail on a free body's
/// six.
TARVEN_TARGET_AVX2 void wide_add_scaled_column(float value, const float* column, float* s, std::size_t d) {
  const __m256 scale = _mm256_set1_ps(value);
  std::size_t l = 0;
  for (; l + 8 <= d; l += 8) {
    _mm256_storeu_ps(s + l, _mm256_add_ps(_mm256_loadu_ps(s + l), _mm256_mul_ps(scale, _mm256_loadu_ps(column + l))));
  }
  if (l == d) return;
  const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLeadingLanes + 8 - (d - l)));
  const __m256 sum =
      _mm256_add_ps(_mm256_maskload_ps(s + l, mask), _mm256_mul_ps(scale, _mm256_maskload_ps(column + l, mask)));
  _mm256_maskstore_ps(s + l, mask, sum);
}

/// Writes (first + l, s[l]) for each of the n entries to indices and values from 0 on, the
/// place moving past the non-zero ones only; returns how many there are.
std::size_t write_nonzeros(const float* s, std::size_t n, std::uint64_t first, std::uint64_t* indices,
                           float* values) {
  std::size_t kept = 0;
  for (std::size_t l = 0; l < n; ++l) {
    indices[kept] = first + l;
    values[kept] = s[l];
    kept += s[l] != 0.0f ? 1 : 0;
  }
  return kept;
}

/// Lane masks of 64-bit lanes: the four from kLeadingWideLanes + 4 − k keep the first k.
constexpr std::int64_t kLeadingWideLanes[8] = {-1, -1, -1, -1, 0, 0, 0, 0};

/// `write_nonzeros` of one packet of `lanes` ≤ 8 entries, s[0 … lanes), whose DOFs are
/// low and high (first, first + 1, …, four a vector): a packet without a zero (nearly every
/// one: a block's inverse is dense, so its responses hold few zeros) is stored whole with its
/// indices, any other entry by entry from s; the same entries in the same places.
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline std::size_t wide_write_packet(
    __m256 packet, const float* s, std::size_t lanes, std::uint64_t first, __m256i low, __m256i high,
    std::uint64_t* indices, float* values) {
  // s != 0, as the entry-by-entry test: true for a NaN, false for −0.
  const int nonzero = _mm256_movemask_ps(_mm256_cmp_ps(packet, _mm256_setzero_ps(), _CMP_NEQ_UQ));
  const int wanted = (1 << lanes) - 1;
  if ((nonzero & wanted) != wanted) return write_nonzeros(s, lanes, first, indices, values);
  const std::size_t low_lanes = std::min<std::size_t>(lanes, 4);
  const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLeadingLanes + 8 - lanes));
  const __m256i low_mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLeadingWideLanes + 4 - low_lanes));
  const __m256i high_mask =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLeadingWideLanes + 4 - (lanes - low_lanes)));
  _mm256_maskstore_ps(values, mask, packet);
  _mm256_maskstore_epi64(reinterpret_cast<long long*>(indices), low_mask, low);
  _mm256_maskstore_epi64(reinterpret_cast<long long*>(indices + 4), high_mask, high);
  return lanes;
}

/// `write_nonzeros` eight entries a packet on 256-bit vectors (`wide_write_packet`).
TARVEN_TARGET_AVX2 std::size_t wide_write_nonzeros(const float* s, std::size_t n, std::uint64_t first,
                                                   std::uint64_t* indices, float* values) {
  const auto first_index = static_cast<std::int64_t>(first);
  __m256i low = _mm256_setr_epi64x(first_index, first_index + 1, first_index + 2, first_index + 3);
  __m256i high = _mm256_add_epi64(low, _mm256_set1_epi64x(4));
  const __m256i eight = _mm256_set1_epi64x(8);
  std::size_t kept = 0;
  for (std::size_t l = 0; l < n; l += 8) {
    const std::size_t lanes = std::min<std::size_t>(8, n - l);
    const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLeadingLanes + 8 - lanes));
    kept += wide_write_packet(_mm256_maskload_ps(s + l, mask), s + l, lanes, first + l, low, high, indices + kept,
                              values + kept);
    low = _mm256_add_epi64(low, eight);
    high = _mm256_add_epi64(high, eight);
  }
  return kept;
}

/// Blocks of at most this many rows have a row's response to them summed in registers
/// (`wide_group_response`), four packets of eight.
constexpr std::size_t kRegisterBlockRows = 32;

/// `wide_group_response` for a block of d rows in P packets (8·(P − 1) < d ≤ 8·P).
template <std::size_t P>
[[gnu::always_inline]] TARVEN_TARGET_AVX2 inline std::size_t wide_group_response_in(
    const std::uint64_t* row_indices, const float* row_values, std::size_t begin, std::size_t end,
    std::uint64_t first, const float* block, std::size_t d, float* s, std::uint64_t* indices, float* values) {
  const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLeadingLanes + 8 * P - d));
  __m256 sums[P];
#pragma GCC unroll 4
  for (std::size_t p = 0; p < P; ++p) sums[p] = _mm256_setzero_ps();
  for (std::size_t e = begin; e < end; ++e) {
    const __m256 scale = _mm256_set1_ps(row_values[e]);
    const float* const column = block + (row_indices[e] - first) * d;
#pragma GCC unroll 4
    for (std::size_t p = 0; p + 1 < P; ++p)
      sums[p] = _mm256_add_ps(sums[p], _mm256_mul_ps(scale, _mm256_loadu_ps(column + 8 * p)));
    sums[P - 1] =
        _mm256_add_ps(sums[P - 1], _mm256_mul_ps(scale, _mm256_maskload_ps(column + 8 * (P - 1), tail)));
  }
  const auto first_index = static_cast<std::int64_t>(first);
  __m256i low = _mm256_setr_epi64x(first_index, first_index + 1, first_index + 2, first_index + 3);
  __m256i high = _mm256_add_epi64(low, _mm256_set1_epi64x(4));
  const __m256i eight = _mm256_set1_epi64x(8);
  std::size_t kept = 0;
#pragma GCC unroll 4
  for (std::size_t p = 0; p < P; ++p) {
    _mm256_storeu_ps(s + 8 * p, sums[p]);
    kept += wide_write_packet(sums[p], s + 8 * p, p + 1 < P ? 8 : d - 8 * p, first + 8 * p, low, high,
                              indices + kept, values + kept);
    low = _mm256_add_epi64(low, eight);
    high = _mm256_add_epi64(high, eight);
  }
  return kept;
}

/// s[0 … d) = Σ value_e·(column j_e − first of the block) over a row's entries [begin, end)
/// in one block of d ≤ kRegisterBlockRows rows (column-major, d × d), in entry order from +0:
/// each lane's products and sums those of `add_scaled_column` into a zeroed s (the same
/// bits); its non-zero entries written as `write_nonzeros` writes them, and their count
/// returned. The sums stay in registers, stored whole (s holds d rounded up to eight) and
/// written from there: a column at a time through s, each masked store of the block's last
/// lanes held up the next column's load of them (a masked store forwards to no load).
TARVEN_TARGET_AVX2 std::size_t wide_group_response(const std::uint64_t* row_indices, const float* row_values,
                                                   std::size_t begin, std::size_t end, std::uint64_t first,
                                                   const float* block, std::size_t d, float* s,
                                                   std::uint64_t* indices, float* values) {
  switch ((d + 7) / 8) {
    case 1: return wide_group_response_in<1>(row_indices, row_values, begin, end, first, block, d, s, indices, values);
    case 2: return wide_group_response_in<2>(row_indices, row_values, begin, end, first, block, d, s, indices, values);
    case 3: return wide_group_response_in<3>(row_indices, row_values, begin, end, first, block, d, s, indices, values);
    default:
      return wide_group_response_in<4>(row_indices, row_values, begin, end, first, block, d, s, indices, values);
  }
}

/// Appends the non-zero entries of a block's response to the cache's last row: room for its
/// d entries is made, write(indices, values) writes every one and returns how many it kept.
template <class Write>
void append_nonzeros(std::size_t d, ImpulseResponseCache& cache, Write&& write) {
  const std::size_t at = cache.indices.size();
  cache.indices.resize(at + d);
  cache.values.resize(at + d);
  const std::size_t kept = write(cache.indices.data() + at, cache.values.data() + at);
  cache.indices.resize(at + kept);
  cache.values.resize(at + kept);
}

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

/// The runs of the cache's last row (one on a long block): a run ends where the next entry's
/// DOF is not the next DOF or lies past its block's end.
void append_runs(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse_inertia,
                 ImpulseResponseCache& cache) {
  const std::uint64_t* const dofs = cache.indices.data();
  const std::uint64_t end = cache.row_offsets.back();
  std::uint64_t k = cache.row_offsets[cache.row_offsets.size() - 2];
  while (k < end) {
    const std::uint64_t block_end = inverse_inertia.block_row_offsets[inverse_inertia.row_to_block[dofs[k]] + 1];
    std::uint64_t e = k + 1;
    while (e < end && dofs[e] == dofs[e - 1] + 1 && dofs[e] < block_end) ++e;
    cache.runs.push_back({dofs[k], k, e});
    k = e;
  }
}

/// Row i's H⁻¹·J_iᵀ appended to the cache; returns W_i = J_i·H⁻¹·J_iᵀ. A group of the row's
/// entries inside one block adds value·(row j − first of the block's inverse) into the
/// block-sized scratch; row j is read as column j, the inverse being stored symmetric (every
/// inversion writes one triangle and mirrors it). W_i sums J_i's products with the entries
/// stored, in ascending DOF order, as a sparse dot product of the two rows does.
float append_row(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse_inertia,
                 const algebra_sparse::csv::CsVecView<float>& row, ImpulseResponseCache& cache) {
  float w = 0.0f;
  bool touches_long_block = false;
  const bool wide = tarven_utils::has_wide_vectors();
  std::size_t e = 0;
  while (e < row.indices.size()) {
    const std::uint64_t block = tarven_utils::at_checked(inverse_inertia.row_to_block, row.indices[e]);
    const std::uint64_t first = inverse_inertia.block_row_offsets[block];
    const std::uint64_t end = inverse_inertia.block_row_offsets[block + 1];
    if (row.indices[e] < first || row.indices[e] >= end) tarven_utils::fault("Matrix index out of bounds.");
    const auto inverse = inverse_inertia.view_block(block);
    const auto d = static_cast<std::size_t>(end - first);
    const std::size_t group = e;
    while (e < row.indices.size() && row.indices[e] >= first && row.indices[e] < end) ++e;
    if (wide && d <= kRegisterBlockRows) {
      // Every entry of s is stored, the padding too: it needs no zeros first.
      cache.scratch.resize((d + 7) / 8 * 8);
      append_nonzeros(d, cache, [&](std::uint64_t* indices, float* values) {
        return wide_group_response(row.indices.data(), row.values.data(), group, e, first, inverse.data(), d,
                                   cache.scratch.data(), indices, values);
      });
    } else {
      cache.scratch.assign(d, 0.0f);
      for (std::size_t k = group; k < e; ++k) {
        const auto j = static_cast<Eigen::Index>(row.indices[k] - first);
        if (wide) {
          wide_add_scaled_column(row.values[k], inverse.col(j).data(), cache.scratch.data(), d);
        } else {
          add_scaled_column(row.values[k], inverse.col(j).data(), cache.scratch.data(), d);
        }
      }
      const float* const sums = cache.scratch.data();
      append_nonzeros(d, cache, [&](std::uint64_t* indices, float* values) {
        return wide ? wide_write_nonzeros(sums, d, first, indices, values)
                    : write_nonzeros(sums, d, first, indices, values);
      });
    }
    for (std::size_t k = group; k < e; ++k) {
      const float entry = cache.scratch[row.indices[k] - first];
      if (entry != 0.0f) w += row.values[k] * entry;
    }
    touches_long_block = touches_long_block || d >= kLongResponseRun;
  }
  cache.row_offsets.push_back(cache.indices.size());
  if (touches_long_block) append_runs(inverse_inertia, cache);
  cache.run_offsets.push_back(cache.runs.size());
  return w;
}

/// The cache emptied, room reserved for `rows` rows.
void start_cache(ImpulseResponseCache& cache, std::uint64_t rows) {
  cache.reset();
  cache.row_offsets.reserve(rows + 1);
  cache.run_offsets.reserve(rows + 1);
  cache.indices.reserve(rows * kReservedEntriesPerRow);
  cache.values.reserve(rows * kReservedEntriesPerRow);
}

/// Row k of `from` appended to `to`, with its runs.
void append_copied_row(const ImpulseResponseCache& from, std::uint64_t k, ImpulseResponseCache& to) {
  const auto indices = from.row_indices(k);
  const auto values = from.row_values(k);
  const std::uint64_t begin = to.indices.size();
  to.indices.insert(to.indices.end(), indices.begin(), indices.end());
  to.values.insert(to.values.end(), values.begin(), values.end());
  to.row_offsets.push_back(to.indices.size());
  for (std::uint64_t r = from.run_offsets[k]; r < from.run_offsets[k + 1]; ++r) {
    const ResponseRun& run = from.runs[r];
    const std::uint64_t from_begin = from.row_offsets[k];
    to.runs.push_back({run.first_dof, begin + (run.begin - from_begin), begin + (run.end - from_begin)});
  }
  to.run_offsets.push_back(to.runs.size());
}

/// Whether row i has a W floor (every other row is movable).
bool has_floor(std::span<const float> floors, std::uint64_t i) { return floors[i] > 0.0f; }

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
  const std::uint64_t rows = jacobian.nrows();
  check_len_at_least(w.size(), rows);
  start_cache(cache, rows);
  for (std::uint64_t i = 0; i < rows; ++i) w[i] = append_row(inverse_inertia, jacobian.row(i), cache);
}

std::optional<std::uint64_t> build_impulse_response_cache_to_immovable(
    const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse_inertia,
    const algebra_sparse::csm::CsrMatrixView<float>& jacobian, std::span<const float> floors, std::span<float> w,
    ImpulseResponseCache& cache, ImpulseResponseCache& floored_rows) {
  if (floors.empty()) {
    build_impulse_response_cache(inverse_inertia, jacobian, w, cache);
    return std::nullopt;
  }
  const std::uint64_t rows = jacobian.nrows();
  check_len_at_least(w.size(), rows);
  check_len_at_least(floors.size(), rows);
  // The rows with a floor first, the only ones that can be immovable; then every row in
  // order, those taken from the first pass.
  start_cache(floored_rows, rows);
  for (std::uint64_t i = 0; i < rows; ++i) {
    if (!has_floor(floors, i)) continue;
    w[i] = append_row(inverse_inertia, jacobian.row(i), floored_rows);
    if (common::is_immovable(w[i], floors[i])) return i;
  }
  start_cache(cache, rows);
  std::uint64_t floored = 0;
  for (std::uint64_t i = 0; i < rows; ++i) {
    if (has_floor(floors, i)) {
      append_copied_row(floored_rows, floored++, cache);
    } else {
      w[i] = append_row(inverse_inertia, jacobian.row(i), cache);
    }
  }
  return std::nullopt;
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

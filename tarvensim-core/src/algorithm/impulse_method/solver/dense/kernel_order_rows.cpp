#include "tarvensim_core/algorithm/impulse_method/solver/dense/kernel_order_product.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "algorithm/impulse_method/check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace {

using algebra_sparse::DMatrixViewMut;
using Eigen::Index;

/// The one pass over J's entries behind `KernelOrderRows::of` and `of_expanding`: faults
/// "Matrix index out of bounds." when a row range leaves the entry arrays or a column is not
/// below J.num_cols(), calls visit(row, column, value) for every checked entry in stored
/// order, and returns whether every row's columns ascend strictly and the stored values'
/// sum is finite.
template <class Visit>
bool check_rows(const algebra_sparse::csm::CsrMatrixView<float>& J, Visit&& visit) {
  if (J.nrows() == 0) return true;
  const std::uint64_t depth = J.num_cols();
  const std::uint64_t* offsets = J.row_offsets.data();
  const std::uint64_t* columns = J.col_indices.data();
  const float* values = J.values.data();
  std::uint64_t begin = offsets[0];
  bool ascending = true;
  for (std::uint64_t r = 0; r < J.nrows(); ++r) {
    const std::uint64_t end = offsets[r + 1];
    if (end < begin || end > J.col_indices.size() || end > J.values.size())
      tarven_utils::fault("Matrix index out of bounds.");
    std::uint64_t next = 0;  // the smallest column that keeps the row ascending
    for (std::uint64_t e = begin; e < end; ++e) {
      const std::uint64_t column = columns[e];
      if (column >= depth) tarven_utils::fault("Matrix index out of bounds.");
      ascending &= column >= next;
      next = column + 1;
      visit(r, column, values[e]);
    }
    begin = end;
  }
  const Eigen::Map<const Eigen::VectorXf> stored(values + offsets[0], static_cast<Index>(begin - offsets[0]));
  return ascending && std::isfinite(stored.sum());
}

/// `check_rows` without a visit, the entries read four at a time in 256-bit vectors (the
/// same faults, of one message, and the same answer). The row ranges come first, so that
/// the entries from the first row's start to the last row's end all lie in the arrays; a
/// row is ascending when every column after its first is above the one before it, so the
/// rows are when the columns not above the one before them are exactly those that start a
/// row after the first entry: each non-empty row starts at its own entry. Unsigned columns
/// are compared as signed ones with the sign bit flipped.
TARVEN_TARGET_AVX2 bool wide_check_rows(const algebra_sparse::csm::CsrMatrixView<float>& J) {
  if (J.nrows() == 0) return true;
  const std::uint64_t depth = J.num_cols();
  const std::uint64_t* offsets = J.row_offsets.data();
  const std::uint64_t* columns = J.col_indices.data();
  const std::uint64_t first = offsets[0];
  const std::uint64_t rows = J.nrows();
  const std::uint64_t size = std::min(J.col_indices.size(), J.values.size());
  const __m256i flip = _mm256_set1_epi64x(std::numeric_limits<std::int64_t>::min());
  const __m256i one = _mm256_set1_epi64x(1);
  const __m256i first_flipped = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<std::int64_t>(first)), flip);
  const __m256i size_flipped = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<std::int64_t>(size)), flip);
  // Four rows at a time; a row's start columns are gathered only where its range is
  // non-empty and inside the arrays, so no lane reads outside them before the fault.
  __m256i bad_range = _mm256_setzero_si256();
  __m256i starts = _mm256_setzero_si256();  // per lane, minus the count of rows starting not above
  const auto* column_words = reinterpret_cast<const long long*>(columns);
  std::uint64_t r = 0;
  for (; r + 4 <= rows; r += 4) {
    const __m256i start = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + r));
    const __m256i begin_flipped = _mm256_xor_si256(start, flip);
    const __m256i end_flipped =
        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(offsets + r + 1)), flip);
    const __m256i past = _mm256_cmpgt_epi64(end_flipped, size_flipped);
    bad_range = _mm256_or_si256(bad_range, _mm256_or_si256(_mm256_cmpgt_epi64(begin_flipped, end_flipped), past));
    const __m256i counted = _mm256_andnot_si256(
        past, _mm256_and_si256(_mm256_cmpgt_epi64(end_flipped, begin_flipped),
                               _mm256_cmpgt_epi64(begin_flipped, first_flipped)));
    const __m256i at = _mm256_mask_i64gather_epi64(_mm256_setzero_si256(), column_words, start, counted, 8);
    const __m256i before = _mm256_mask_i64gather_epi64(_mm256_setzero_si256(), column_words,
                                                       _mm256_sub_epi64(start, one), counted, 8);
    const __m256i above = _mm256_cmpgt_epi64(_mm256_xor_si256(at, flip), _mm256_xor_si256(before, flip));
    starts = _mm256_add_epi64(starts, _mm256_andnot_si256(above, counted));
  }
  if (!_mm256_testz_si256(bad_range, bad_range)) tarven_utils::fault("Matrix index out of bounds.");
  alignas(32) std::int64_t start_lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(start_lanes), starts);
  // rows (after the first entry) starting at a column not above the one before
  std::uint64_t starts_not_above =
      0 - static_cast<std::uint64_t>((start_lanes[0] + start_lanes[1]) + (start_lanes[2] + start_lanes[3]));
  std::uint64_t begin = offsets[r];
  for (; r < rows; ++r) {
    const std::uint64_t end = offsets[r + 1];
    if (end < begin || end > size) tarven_utils::fault("Matrix index out of bounds.");
    if (end > begin && begin > first) starts_not_above += columns[begin] <= columns[begin - 1];
    begin = end;
  }
  const std::uint64_t last = begin;
  if (last == first) return true;
  if (depth == 0) tarven_utils::fault("Matrix index out of bounds.");
  const __m256i largest = _mm256_xor_si256(_mm256_set1_epi64x(static_cast<std::int64_t>(depth - 1)), flip);
  __m256i outside = _mm256_setzero_si256();
  __m256i above = _mm256_setzero_si256();  // per lane, minus the count of columns above the one before
  std::uint64_t e = first + 1;
  for (; e + 4 <= last; e += 4) {
    const __m256i column = _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + e)), flip);
    const __m256i before =
        _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + e - 1)), flip);
    outside = _mm256_or_si256(outside, _mm256_cmpgt_epi64(column, largest));
    above = _mm256_add_epi64(above, _mm256_cmpgt_epi64(column, before));
  }
  bool out_of_range = columns[first] >= depth || !_mm256_testz_si256(outside, outside);
  alignas(32) std::int64_t lanes[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), above);
  std::uint64_t not_above = (e - first - 1) + static_cast<std::uint64_t>((lanes[0] + lanes[1]) + (lanes[2] + lanes[3]));
  for (; e < last; ++e) {
    out_of_range |= columns[e] >= depth;
    not_above += columns[e] <= columns[e - 1];
  }
  if (out_of_range) tarven_utils::fault("Matrix index out of bounds.");
  const Eigen::Map<const Eigen::VectorXf> stored(J.values.data() + first, static_cast<Index>(last - first));
  return not_above == starts_not_above && std::isfinite(stored.sum());
}

}  // namespace

std::optional<KernelOrderRows> KernelOrderRows::of(const algebra_sparse::csm::CsrMatrixView<float>& J, bool wide) {
  if (!(wide ? wide_check_rows(J) : check_rows(J, [](std::uint64_t, std::uint64_t, float) {}))) return std::nullopt;
  return KernelOrderRows(J);
}

std::optional<KernelOrderRows> KernelOrderRows::of_expanding(const algebra_sparse::csm::CsrMatrixView<float>& J,
                                                             DMatrixViewMut<float> dense,
                                                             DMatrixViewMut<float> transpose) {
  check_eq(static_cast<std::uint64_t>(dense.rows()), J.nrows());
  check_eq(static_cast<std::uint64_t>(dense.cols()), J.num_cols());
  check_eq(static_cast<std::uint64_t>(transpose.rows()), J.num_cols());
  check_eq(static_cast<std::uint64_t>(transpose.cols()), J.nrows());
  float* const to_dense = dense.data();
  float* const to_transpose = transpose.data();
  const auto dense_stride = static_cast<std::uint64_t>(dense.outerStride());
  const auto transpose_stride = static_cast<std::uint64_t>(transpose.outerStride());
  if (!check_rows(J, [&](std::uint64_t r, std::uint64_t column, float value) {
        to_dense[r + column * dense_stride] = value;
        to_transpose[column + r * transpose_stride] = value;
      }))
    return std::nullopt;
  return KernelOrderRows(J);
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense

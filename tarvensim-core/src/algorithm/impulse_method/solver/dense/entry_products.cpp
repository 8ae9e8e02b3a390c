#include "tarvensim_core/algorithm/impulse_method/solver/dense/entry_products.hpp"

#include <array>
#include <cstdint>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense {

namespace {

/// column[i] ← column[i] + values[k]·block[(indices[k] − first)·D + i] for i < D over the
/// entries k from `begin` on whose DOFs lie in the block [first, first + D) (they end the
/// run at `end` or at the first DOF outside it, whose entry is returned): each value as
/// Eigen's `y += w·x` forms it, four to a packet and the rest one by one, entry after entry,
/// the column's values carried from one entry to the next, written back once.
template <int D>
[[gnu::always_inline]] inline std::uint64_t add_block_run(const std::uint64_t* indices, const float* values,
                                                          std::uint64_t begin, std::uint64_t end, std::uint64_t first,
                                                          const float* block, float* column) {
  static_assert(D >= 1 && D < 8);
  constexpr int kPacket = D >= 4 ? 4 : 0;
  [[maybe_unused]] __m128 head = kPacket ? _mm_loadu_ps(column) : _mm_setzero_ps();
  std::array<float, D - kPacket> tail;
#pragma GCC unroll 4
  for (int i = 0; i < D - kPacket; ++i) tail[i] = column[kPacket + i];
  std::uint64_t k = begin;
  for (; k < end && indices[k] - first < D; ++k) {
    const float w = values[k];
    const float* const x = block + (indices[k] - first) * D;
    if constexpr (kPacket) head = _mm_add_ps(head, _mm_mul_ps(_mm_set1_ps(w), _mm_loadu_ps(x)));
#pragma GCC unroll 4
    for (int i = 0; i < D - kPacket; ++i) tail[i] = tail[i] + w * x[kPacket + i];
  }
  if constexpr (kPacket) _mm_storeu_ps(column, head);
#pragma GCC unroll 4
  for (int i = 0; i < D - kPacket; ++i) column[kPacket + i] = tail[i];
  return k;
}

/// Lane masks: the eight floats from kFirstLanes + 8 − D keep the first D lanes.
constexpr std::int32_t kFirstLanes[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

/// `add_block_run<D>` for 4 < D < 8 on 256-bit vectors: the column and each block column as
/// one masked packet of D lanes, each lane's product and sum those of the baseline form (the
/// same bits), in about half the instructions.
template <int D>
TARVEN_TARGET_AVX2 std::uint64_t wide_add_block_run(const std::uint64_t* indices, const float* values,
                                                    std::uint64_t begin, std::uint64_t end, std::uint64_t first,
                                                    const float* block, float* column) {
  static_assert(D > 4 && D < 8);
  const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kFirstLanes + 8 - D));
  __m256 sum = _mm256_maskload_ps(column, mask);
  std::uint64_t k = begin;
  for (; k < end && indices[k] - first < D; ++k) {
    const __m256 x = _mm256_maskload_ps(block + (indices[k] - first) * D, mask);
    sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(values[k]), x));
  }
  _mm256_maskstore_ps(column, mask, sum);
  return k;
}

/// `add_block_run` for the block's size d below eight (a free body's block of six), on
/// 256-bit vectors with `Wide` for d above four (the same bits).
template <bool Wide>
[[gnu::always_inline]] inline std::uint64_t add_block_run(std::uint64_t d, const std::uint64_t* indices,
                                                          const float* values, std::uint64_t begin, std::uint64_t end,
                                                          std::uint64_t first, const float* block, float* column) {
  if constexpr (Wide) {
    switch (d) {
      case 5: return wide_add_block_run<5>(indices, values, begin, end, first, block, column);
      case 6: return wide_add_block_run<6>(indices, values, begin, end, first, block, column);
      case 7: return wide_add_block_run<7>(indices, values, begin, end, first, block, column);
      default: break;
    }
  }
  switch (d) {
    case 1: return add_block_run<1>(indices, values, begin, end, first, block, column);
    case 2: return add_block_run<2>(indices, values, begin, end, first, block, column);
    case 3: return add_block_run<3>(indices, values, begin, end, first, block, column);
    case 4: return add_block_run<4>(indices, values, begin, end, first, block, column);
    case 5: return add_block_run<5>(indices, values, begin, end, first, block, column);
    case 6: return add_block_run<6>(indices, values, begin, end, first, block, column);
    default: return add_block_run<7>(indices, values, begin, end, first, block, column);
  }
}

/// y ← y + w·x over d entries as Eigen's `y += w·x` forms them (a block of eight rows or more);
/// out of line, so that the loop of the shorter blocks' runs keeps its values in registers.
[[gnu::noinline]] void add_scaled(Eigen::Index d, float w, const float* x, float* y) {
  Eigen::Map<Eigen::VectorXf>(y, d) += w * Eigen::Map<const Eigen::VectorXf>(x, d);
}

/// w[g·w_stride] = Σ values[k]·y[indices[k] + g·y_stride] over k in [begin, end) for g < G:
/// G sums of one row's entries with G columns, each as `sparse::entries_dot` forms it (in
/// order from +0), side by side so that each entry's index and value are loaded once for all.
template <int G>
[[gnu::always_inline]] inline void row_dots(const std::uint64_t* indices, const float* values, std::uint64_t begin,
                                            std::uint64_t end, const float* y, Eigen::Index y_stride, float* w,
                                            Eigen::Index w_stride) {
  float sums[G] = {};
  for (std::uint64_t k = begin; k < end; ++k) {
    const float v = values[k];
    const float* const at = y + indices[k];
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) sums[g] = sums[g] + v * at[g * y_stride];
  }
#pragma GCC unroll 4
  for (int g = 0; g < G; ++g) w[g * w_stride] = sums[g];
}

/// `entries_inverse_times_transpose`, the runs of blocks of five to seven rows on 256-bit
/// vectors with `Wide`.
template <bool Wide>
[[gnu::always_inline]] inline void inverse_times_transpose_body(
    const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse,
    const algebra_sparse::csm::CsrMatrixView<float>& J, algebra_sparse::DMatrixViewMut<float> Y) {
  // Column r = Σ_j J(r, j)·H⁻¹(:, j), each term inside the block of DOF j: the block of the
  // previous entry (column-major, d × d, rows first … first + d − 1) is kept, since the
  // entries of a row mostly share it; a block of fewer than eight rows takes the run of a
  // row's entries inside it at once (`add_block_run`).
  // dof lies in the block [first, first + d) when dof − first, wrapped, is below d.
  const std::uint64_t* const offsets = J.row_offsets.data();
  const std::uint64_t* const indices = J.col_indices.data();
  const float* const values = J.values.data();
  const float* block = nullptr;
  std::uint64_t first = 0;
  std::uint64_t d = 0;
  for (std::uint64_t r = 0; r < J.nrows(); ++r) {
    float* const column = Y.data() + static_cast<Eigen::Index>(r) * Y.outerStride();
    const std::uint64_t end = offsets[r + 1];
    for (std::uint64_t k = offsets[r]; k < end;) {
      const std::uint64_t dof = indices[k];
      if (dof - first >= d) {
        const std::uint64_t b = inverse.row_to_block[dof];
        const auto view = inverse.view_block(b);
        block = view.data();
        d = static_cast<std::uint64_t>(view.rows());
        first = inverse.block_row_offsets[b];
        if (dof - first >= d) tarven_utils::fault("Matrix index out of bounds.");
      }
      if (d < 8) {
        k = add_block_run<Wide>(d, indices, values, k, end, first, block, column + first);
        continue;
      }
      const auto size = static_cast<Eigen::Index>(d);
      add_scaled(size, values[k], block + static_cast<Eigen::Index>(dof - first) * size,
                 column + static_cast<Eigen::Index>(first));
      ++k;
    }
  }
}

TARVEN_TARGET_AVX2 void wide_inverse_times_transpose(
    const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse,
    const algebra_sparse::csm::CsrMatrixView<float>& J, algebra_sparse::DMatrixViewMut<float> Y) {
  inverse_times_transpose_body<true>(inverse, J, Y);
}

void base_inverse_times_transpose(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse,
                                  const algebra_sparse::csm::CsrMatrixView<float>& J,
                                  algebra_sparse::DMatrixViewMut<float> Y) {
  inverse_times_transpose_body<false>(inverse, J, Y);
}

}  // namespace

void entries_inverse_times_transpose(const algebra_sparse::diagonal::DiagonalBlockMatrixView<float>& inverse,
                                     const algebra_sparse::csm::CsrMatrixView<float>& J,
                                     algebra_sparse::DMatrixViewMut<float> Y, bool wide) {
  (wide ? wide_inverse_times_transpose : base_inverse_times_transpose)(inverse, J, Y);
}

void entries_times(const algebra_sparse::csm::CsrMatrixView<float>& J, algebra_sparse::DMatrixView<float> Y,
                   algebra_sparse::DMatrixViewMut<float> W) {
  // Row by row, four columns of Y at a time (`row_dots`).
  const std::uint64_t* const offsets = J.row_offsets.data();
  const std::uint64_t* const indices = J.col_indices.data();
  const float* const values = J.values.data();
  const Eigen::Index cols = Y.cols();
  const Eigen::Index y_stride = Y.outerStride();
  const Eigen::Index w_stride = W.outerStride();
  for (std::uint64_t r = 0; r < J.nrows(); ++r) {
    const std::uint64_t begin = offsets[r];
    const std::uint64_t end = offsets[r + 1];
    float* const w = W.data() + r;
    Eigen::Index c = 0;
    for (; c + 4 <= cols; c += 4)
      row_dots<4>(indices, values, begin, end, Y.data() + c * y_stride, y_stride, w + c * w_stride, w_stride);
    const float* const y = Y.data() + c * y_stride;
    switch (cols - c) {
      case 3: row_dots<3>(indices, values, begin, end, y, y_stride, w + c * w_stride, w_stride); break;
      case 2: row_dots<2>(indices, values, begin, end, y, y_stride, w + c * w_stride, w_stride); break;
      case 1: row_dots<1>(indices, values, begin, end, y, y_stride, w + c * w_stride, w_stride); break;
      default: break;
    }
  }
}

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense

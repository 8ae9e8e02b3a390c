#include "algebra_sparse/ops.hpp"

#include <algorithm>
#include <cstdint>

#include "scaled_columns.hpp"
#include "slice_check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace algebra_sparse::ops {

namespace {

/// y = Σ_j x_j·B(:, j) for a D × D block B (column-major), its columns added in order from the
/// product of the first: `detail::combine_columns` with the size known, so that its walk over
/// the columns unrolls. The same sums: four values to a packet, the last packet ending at D
/// (overlapping the one before it and forming its values again, to the same bits), or one by
/// one below four. The first packet is stored last, so that a load of y's first four values
/// (the packet of a loop over y) takes them from one store instead of waiting for two to
/// reach the cache.
template <int D>
void small_block_times(const float* block, const float* x, float* y) {
  static_assert(D >= 1 && D < 8);
  if constexpr (D < 4) {
#pragma GCC unroll 4
    for (int i = 0; i < D; ++i) {
      float sum = x[0] * block[i];
#pragma GCC unroll 4
      for (int j = 1; j < D; ++j) sum = sum + x[j] * block[j * D + i];
      y[i] = sum;
    }
  } else {
    const auto packet = [&](int at) {
      __m128 sum = _mm_mul_ps(_mm_set1_ps(x[0]), _mm_loadu_ps(block + at));
#pragma GCC unroll 8
      for (int j = 1; j < D; ++j) sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(x[j]), _mm_loadu_ps(block + j * D + at)));
      return sum;
    };
    const __m128 low = packet(0);
    if constexpr (D > 4) {
      const __m128 high = packet(D - 4);
      _mm_storeu_ps(y + D - 4, high);
      _mm_storeu_ps(y, low);
    } else {
      _mm_storeu_ps(y, low);
    }
  }
}

/// `small_block_times` for a block of d < 8 rows; false (nothing formed) for a larger one.
bool small_block_times(std::uint64_t d, const float* block, const float* x, float* y) {
  switch (d) {
    case 1: small_block_times<1>(block, x, y); return true;
    case 2: small_block_times<2>(block, x, y); return true;
    case 3: small_block_times<3>(block, x, y); return true;
    case 4: small_block_times<4>(block, x, y); return true;
    case 5: small_block_times<5>(block, x, y); return true;
    case 6: small_block_times<6>(block, x, y); return true;
    case 7: small_block_times<7>(block, x, y); return true;
    default: return false;
  }
}

}  // namespace

template <class T>
void mul_bd_vec(const diagonal::DiagonalBlockMatrixView<T>& b, std::type_identity_t<std::span<const T>> x,
                std::type_identity_t<std::span<T>> y) {
  const std::uint64_t n = b.nrows();
  detail::check_eq(x.size(), n);
  detail::check_eq(y.size(), n);
  std::uint64_t p = 0;  // first row of the block
  std::uint64_t q = 0;  // first value of the block
  const std::uint64_t blocks = b.num_blocks();
  for (std::uint64_t k = 0; k < blocks; ++k) {
    const std::uint64_t d = detail::checked_sub(b.block_row_offsets[k + 1], b.block_row_offsets[k]);
    detail::check_span(q, d * d, b.values.size());
    if (p > n || d > n - p) tarven_utils::fault("Matrix slicing out of bounds.");
    const T* block = b.values.data() + q;
    // y_block = Σ_j x[p + j]·B(:, j), the block's columns added in order; a block of fewer
    // than eight rows (a free body's six) with its size known.
    if (d > 0 && !small_block_times(d, block, &x[p], y.data() + p)) {
      if (d >= 8 && tarven_utils::has_wide_vectors())
        detail::wide_combine_columns(d, x[p], block, detail::WeighedColumns{&x[p + 1], block + d, d, d - 1},
                                     y.data() + p);
      else
        detail::combine_columns(
            d, x[p], block,
            [&](auto&& add) {
              for (std::uint64_t j = 1; j < d; ++j) add(x[p + j], block + j * d);
            },
            y.data() + p);
    }
    p += d;
    q += d * d;
  }
}

void mul_mat_vec(DMatrixView<float> a, std::span<const float> x, std::span<float> y) {
  const auto rows = static_cast<std::uint64_t>(a.rows());
  const auto cols = static_cast<std::uint64_t>(a.cols());
  detail::check_eq(x.size(), cols);
  detail::check_eq(y.size(), rows);
  // Eigen's kernel adds its sums in blocks of columns from 128 columns on.
  if (tarven_utils::has_wide_vectors() && rows >= 8 && cols >= 1 && cols < 128) {
    const auto stride = static_cast<std::uint64_t>(a.outerStride());
    detail::wide_combine_columns<true>(rows, x[0], a.data(),
                                       detail::WeighedColumns{x.data() + 1, a.data() + stride, stride, cols - 1},
                                       y.data());
    return;
  }
  Eigen::Map<DVector<float>>(y.data(), a.rows()).noalias() =
      a * Eigen::Map<const DVector<float>>(x.data(), a.cols());
}

template <class T>
DVector<T> bd_mul_vec(const diagonal::DiagonalBlockMatrixView<T>& b, DVector<T> x) {
  DVector<T> y = DVector<T>::Zero(static_cast<Eigen::Index>(b.nrows()));
  mul_bd_vec<T>(b, std::span<const T>(x.data(), x.size()), std::span<T>(y.data(), y.size()));
  return y;
}

template <class T>
void mul_bd_mat(const diagonal::DiagonalBlockMatrixView<T>& b, std::type_identity_t<DMatrixView<T>> m,
                std::type_identity_t<DMatrixViewMut<T>> out) {
  const std::uint64_t n = b.nrows();
  detail::check_eq(static_cast<std::uint64_t>(out.rows()), n);
  detail::check_eq(static_cast<std::uint64_t>(out.cols()), static_cast<std::uint64_t>(m.cols()));
  // Each block's product writes its rows whole, and the blocks follow one another from the
  // first block's row to n: only the rows above the first block are zeroed, after the loop
  // has checked the offsets.
  for (std::uint64_t k = 0; k < b.num_blocks(); ++k) {
    const std::uint64_t r0 = b.block_row_offsets[k];
    const std::uint64_t r1 = b.block_row_offsets[k + 1];
    if (r0 > r1 || r1 > n || r1 > static_cast<std::uint64_t>(m.rows())) {
      tarven_utils::fault("Matrix slicing out of bounds.");
    }
    const auto rows = static_cast<Eigen::Index>(r1 - r0);
    const auto first = static_cast<Eigen::Index>(r0);
    const auto product = b.view_block(k) * m.middleRows(first, rows);
    auto block_rows = out.middleRows(first, rows);
    // Eigen forms a product of depth d into d × c with plain loops when d + d + c is below
    // EIGEN_GEMM_TO_COEFFBASED_THRESHOLD, else with its kernel, which adds onto the
    // destination after zeroing it entry by entry (the rows are a block of `out`). The
    // kernel's case zeroes the rows here, a contiguous run per column, and adds: the same sums.
    if (2 * rows + out.cols() < EIGEN_GEMM_TO_COEFFBASED_THRESHOLD) {
      block_rows.noalias() = product;
    } else {
      for (Eigen::Index c = 0; c < out.cols(); ++c) std::fill_n(&out(first, c), rows, T(0));
      block_rows.noalias() += product;
    }
  }
  out.topRows(static_cast<Eigen::Index>(b.num_blocks() == 0 ? n : b.block_row_offsets[0])).setZero();
}

template <class T>
DMatrix<T> bd_mul_mat(const diagonal::DiagonalBlockMatrixView<T>& b, std::type_identity_t<DMatrixView<T>> m) {
  DMatrix<T> result(static_cast<Eigen::Index>(b.nrows()), m.cols());
  mul_bd_mat<T>(b, m, view_mut(result));
  return result;
}

template void mul_bd_vec<float>(const diagonal::DiagonalBlockMatrixView<float>&, std::span<const float>,
                                std::span<float>);
template DVector<float> bd_mul_vec<float>(const diagonal::DiagonalBlockMatrixView<float>&, DVector<float>);
template DMatrix<float> bd_mul_mat<float>(const diagonal::DiagonalBlockMatrixView<float>&, DMatrixView<float>);
template void mul_bd_mat<float>(const diagonal::DiagonalBlockMatrixView<float>&, DMatrixView<float>,
                                DMatrixViewMut<float>);

}  // namespace algebra_sparse::ops

#pragma once

// Checks of a product's dense factor before its sums are formed: a sum of finite values
// may overflow, which only turns the product down; a non-finite entry would make a skipped
// zero term NaN.

#include <cstddef>

#include "algebra_sparse/dense.hpp"

#include "tarven_utils/wide_vectors.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::dense::kernel_order {

/// Whether every entry of m is finite (m has at least 4 rows).
bool all_finite(algebra_sparse::DMatrixView<float> m);

/// `all_finite` for `count` ≥ 8 contiguous entries on 256-bit vectors (AVX2).
TARVEN_TARGET_AVX2 bool wide_all_finite(const float* values, std::size_t count);

/// dst = srcᵀ, zero rows past src's columns; whether every entry is finite.
bool transpose_finite(algebra_sparse::DMatrixView<float> src, algebra_sparse::DMatrixViewMut<float> dst);

/// `transpose_finite` on 256-bit vectors (AVX2) for src of at least 8 rows and 8 columns.
TARVEN_TARGET_AVX2 bool wide_transpose_finite(algebra_sparse::DMatrixView<float> src,
                                               algebra_sparse::DMatrixViewMut<float> dst);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::dense::kernel_order

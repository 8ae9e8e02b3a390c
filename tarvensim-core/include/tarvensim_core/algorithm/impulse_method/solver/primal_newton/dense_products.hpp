#pragma once

// The Newton solve's dense products over column-major n × n matrices, walked down the
// columns eight rows at a time (AVX2; four in the baseline form) with each row's sum in a
// lane, in the order of the row-by-row loops, so that every bit is theirs.

#include <span>

#include "algebra_sparse/dense.hpp"

namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton {

/// y = A·x: y_r = (…((0 + A(r, 0)·x_0) + A(r, 1)·x_1) … + A(r, n−1)·x_{n−1}); x and y
/// do not overlap.
void multiply_dense(const algebra_sparse::DMatrix<float>& A, std::span<const float> x, std::span<float> y);

/// b ← L⁻¹·b for the lower triangle of L: b_j = (…((b_j − L(j, 0)·b_0) − L(j, 1)·b_1) … −
/// L(j, j−1)·b_{j−1}) / L(j, j), each b_k subtracted from the rows below it once it is final.
void forward_substitute(const algebra_sparse::DMatrix<float>& L, std::span<float> b);

/// `forward_substitute`, writing L's rows on the way into the columns of `rows` (n × n, apart
/// from L and b): rows(j, k) = L(k, j) for j < k, the other entries left as they were.
void forward_substitute_keeping_rows(const algebra_sparse::DMatrix<float>& L, std::span<float> b,
                                     algebra_sparse::DMatrix<float>& rows);

/// b ← L⁻ᵀ·b for the lower triangle of L, `rows` holding L's rows as
/// `forward_substitute_keeping_rows` writes them: x_j = (…((b_j − L(n−1, j)·x_{n−1}) −
/// L(n−2, j)·x_{n−2}) … − L(j+1, j)·x_{j+1}) / L(j, j), the terms from the last row down.
void back_substitute(const algebra_sparse::DMatrix<float>& L, const algebra_sparse::DMatrix<float>& rows,
                     std::span<float> b);

}  // namespace tarvensim_core::algorithm::impulse_method::solver::primal_newton

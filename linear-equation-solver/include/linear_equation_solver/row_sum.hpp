#pragma once

// The row sums of the sweeps, Σ_k A(i, k)·x_k over a range of k, added one term at a
// time in increasing k from a given start. A's row is strided (A is stored column by
// column), so each pass forms four products before adding them, in order, to the sum:
// the same additions as the plain loop with a quarter of its loop bookkeeping.

#include <cstddef>

#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver::detail {

/// s + A(i, begin)·x_begin + … + A(i, end − 1)·x_{end−1}, added left to right.
inline float add_row_products(const MatrixView& a, std::size_t i, const float* x, std::size_t begin, std::size_t end,
                              float s) {
  const std::ptrdiff_t stride = a.outerStride();
  const float* p = a.data() + i + static_cast<std::ptrdiff_t>(begin) * stride;
  std::size_t k = begin;
  for (; k + 4 <= end; k += 4, p += 4 * stride) {
    const float p0 = p[0] * x[k];
    const float p1 = p[stride] * x[k + 1];
    const float p2 = p[2 * stride] * x[k + 2];
    const float p3 = p[3 * stride] * x[k + 3];
    s = s + p0 + p1 + p2 + p3;
  }
  for (; k < end; ++k, p += stride) s += *p * x[k];
  return s;
}

}  // namespace lin_eq_solver::detail

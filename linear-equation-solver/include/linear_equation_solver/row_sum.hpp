#pragma once

// The row sums of the sweeps, Σ_k A(i, k)·x_k, each added one term at a time in
// increasing k from +0, the values before row i already updated by the sweep.
//
// A sweep is bound by its dependency chain: row i's sum needs x_{i−1}, which row i − 1
// has just computed, then adds every later term in turn before its division. Summed row
// by row, the terms before k = i − 1 sit in that chain too, as far as the processor does
// not overlap them with the rows before. `LeadingSums` instead adds each settled x_k to
// the sums of all later rows, four rows to a packet, so that a row's sum of its leading
// terms is ready when the row comes but for the last one or two; `add_row_products` adds
// the rest of the row to it. Each sum gets the same terms in the same order either way,
// so the results are those of the plain loop, bit for bit.

#include <algorithm>
#include <cstddef>

#include <Eigen/Core>

#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver::detail {

/// s + A(i, begin)·x_begin + … + A(i, end − 1)·x_{end−1}, added left to right. A's row
/// is strided (A is stored column by column), so each pass forms four products before
/// adding them, in order, to the sum: the same additions as the plain loop with a
/// quarter of its loop bookkeeping.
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

/// The leading sums Σ_{k<i} A(i, k)·x_k of one sweep's rows, taken for i = 0, 1, … in
/// turn. They are kept for a block of up to `kRows` rows at a time; a block's sums start
/// with the terms of the columns before it, added column by column.
class LeadingSums {
public:
  static constexpr std::size_t kRows = 64;

  /// A is square; x holds its values, updated by the sweep row by row.
  LeadingSums(const MatrixView& a, const float* x) : a_(a), x_(x), n_(static_cast<std::size_t>(a.rows())) {}

  /// Row i's leading sum, once x_0 … x_{i−1} hold their new values; `previous` is x_{i−1}
  /// (unused for row 0). Rows must come in order, from 0. Inline in the sweep's row loop:
  /// a call would spill the loop's floats at every row.
  [[gnu::always_inline]] float take(std::size_t i, float previous) {
    if (i == block_end_) start_block(i);
    float s = sums_[i - block_begin_];
    // x_{i−2} goes into the later rows' sums only now, when it has long been known, so
    // that the packets wait for nothing; row i adds its own terms of x_{i−2} and x_{i−1}.
    if (i >= 2) {
      s += a_(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i - 2)) * x_[i - 2];
      add_column(i - 2, i + 1, x_[i - 2]);
    }
    if (i >= 1) s += a_(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i - 1)) * previous;
    return s;
  }

private:
  /// The block of rows from `begin` with the terms of columns 0 … begin − 3 (columns
  /// begin − 2 and begin − 1 come with row begin's take).
  [[gnu::noinline]] void start_block(std::size_t begin) {
    block_begin_ = begin;
    block_end_ = std::min(begin + kRows, n_);
    std::fill_n(sums_, block_end_ - begin, 0.0f);
    for (std::size_t k = 0; k + 2 < begin; ++k) add_column(k, begin, x_[k]);
  }

  /// sum_r += A(r, k)·value for the block's rows r from `from` on, four to a packet.
  void add_column(std::size_t k, std::size_t from, float value) {
    using Eigen::internal::Packet4f;
    const float* column = a_.data() + static_cast<std::ptrdiff_t>(k) * a_.outerStride() + block_begin_;
    const std::size_t end = block_end_ - block_begin_;
    const Packet4f v = Eigen::internal::pset1<Packet4f>(value);
    std::size_t j = from - block_begin_;
    for (; j + 4 <= end; j += 4) {
      const Packet4f terms = Eigen::internal::pmul(Eigen::internal::ploadu<Packet4f>(column + j), v);
      Eigen::internal::pstoreu(sums_ + j, Eigen::internal::padd(Eigen::internal::ploadu<Packet4f>(sums_ + j), terms));
    }
    for (; j < end; ++j) sums_[j] += column[j] * value;
  }

  const MatrixView& a_;
  const float* x_;
  std::size_t n_;
  std::size_t block_begin_ = 0;
  std::size_t block_end_ = 0;
  float sums_[kRows];
};

}  // namespace lin_eq_solver::detail

#pragma once

// The row sums of the sweeps, s_i = Σ_k A(i, k)·x_k, the values before row i already
// updated by the sweep.
//
// A sweep is bound by its dependency chain: row i needs x_{i−1}, which row i − 1 has
// just computed. Summed in column order, every term after k = i − 1 is added after
// x_{i−1} too, so each row waits for a whole row of additions before its division.
// `RowSums` instead adds a row's later terms first, with the values the sweep has not
// reached yet, and its earlier terms as the sweep settles them:
//
//   s_i = (Σ_{k ≥ i + skip} A(i, k)·x_k) + (Σ_{k < i} A(i, k)·x_k),
//
// each part added one term at a time in increasing k, the first from +0 (skip = 1 leaves
// out the diagonal). Each settled x_k goes into the sums of all later rows at once, four
// rows to a packet, so that when row i comes only its terms of x_{i−2} and x_{i−1} are
// left: one product and one addition wait for x_{i−1}.

#include <algorithm>
#include <cstddef>

#include <Eigen/Core>
#include <emmintrin.h>

#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver::detail {

/// The row sums of one sweep, taken for i = 0, 1, … in turn. They are kept for a block of
/// up to `kRows` rows at a time; a block's sums start with its rows' later terms, then
/// the terms of the columns before the block.
class RowSums {
public:
  static constexpr std::size_t kRows = 64;

  /// A is square; x holds its values, updated by the sweep row by row; the later terms of
  /// row i start at column i + skip.
  RowSums(const MatrixView& a, const float* x, std::size_t skip)
      : a_(a), x_(x), n_(static_cast<std::size_t>(a.rows())), skip_(skip) {}

  /// Row i's sum, once x_0 … x_{i−1} hold their new values; `previous` is x_{i−1} (unused
  /// for row 0). Rows must come in order, from 0. Inline in the sweep's row loop: a call
  /// would spill the loop's floats at every row.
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
  /// The block of rows from `begin`: the later terms of its rows, whose values the sweep
  /// has not reached, then the terms of columns 0 … begin − 3 (columns begin − 2 and
  /// begin − 1 come with row begin's take).
  [[gnu::noinline]] void start_block(std::size_t begin) {
    block_begin_ = begin;
    block_end_ = std::min(begin + kRows, n_);
    std::size_t r = begin;
    for (; r + 4 <= block_end_; r += 4) later_sums_of_four(r);
    for (; r < block_end_; ++r) sums_[r - begin] = later_sum(r);
    for (std::size_t k = 0; k + 2 < begin; ++k) add_column(k, begin, x_[k]);
  }

  /// Row r's later sum on its own, added left to right from +0.
  float later_sum(std::size_t r) const {
    float s = 0.0f;
    for (std::size_t k = r + skip_; k < n_; ++k) {
      s += a_(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(k)) * x_[k];
    }
    return s;
  }

  /// The later sums of rows r … r + 3, kept in one packet and added column by column. The
  /// first three columns reach the rows one after another: column r + skip + q is a later
  /// term of rows r … r + q only; the other rows, whose sums have not started, add +0 to
  /// their +0.
  void later_sums_of_four(std::size_t r) {
    using Eigen::internal::Packet4f;
    Packet4f sum = Eigen::internal::pset1<Packet4f>(0.0f);
    const std::size_t first = r + skip_;
    std::size_t k = first;
    for (; k < first + 3 && k < n_; ++k) {
      sum = Eigen::internal::padd(sum, Eigen::internal::pand(term(r, k), first_rows(k - first)));
    }
    for (; k < n_; ++k) sum = Eigen::internal::padd(sum, term(r, k));
    Eigen::internal::pstoreu(sums_ + (r - block_begin_), sum);
  }

  /// A(r … r + 3, k)·x_k.
  Eigen::internal::Packet4f term(std::size_t r, std::size_t k) const {
    using Eigen::internal::Packet4f;
    const float* column =
        a_.data() + static_cast<std::ptrdiff_t>(k) * a_.outerStride() + static_cast<std::ptrdiff_t>(r);
    return Eigen::internal::pmul(Eigen::internal::ploadu<Packet4f>(column), Eigen::internal::pset1<Packet4f>(x_[k]));
  }

  /// All bits set in lanes 0 … q, none in the others.
  static Eigen::internal::Packet4f first_rows(std::size_t q) {
    return _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(static_cast<int>(q) + 1)));
  }

  /// sum_r += A(r, k)·value for the block's rows r from `from` on, four to a packet.
  /// The packets keep to the block's grid of four rows, so that each load finds the
  /// packet stored before it whole (a load across two stores waits for both); the rows
  /// before `from` in the first packet have been taken, so what it adds there is never read.
  void add_column(std::size_t k, std::size_t from, float value) {
    using Eigen::internal::Packet4f;
    const float* column = a_.data() + static_cast<std::ptrdiff_t>(k) * a_.outerStride() + block_begin_;
    const std::size_t end = block_end_ - block_begin_;
    const Packet4f v = Eigen::internal::pset1<Packet4f>(value);
    std::size_t j = (from - block_begin_) & ~std::size_t{3};
    for (; j + 4 <= end; j += 4) {
      const Packet4f terms = Eigen::internal::pmul(Eigen::internal::ploadu<Packet4f>(column + j), v);
      Eigen::internal::pstoreu(sums_ + j, Eigen::internal::padd(Eigen::internal::ploadu<Packet4f>(sums_ + j), terms));
    }
    for (; j < end; ++j) sums_[j] += column[j] * value;
  }

  const MatrixView& a_;
  const float* x_;
  std::size_t n_;
  std::size_t skip_;
  std::size_t block_begin_ = 0;
  std::size_t block_end_ = 0;
  float sums_[kRows];
};

}  // namespace lin_eq_solver::detail

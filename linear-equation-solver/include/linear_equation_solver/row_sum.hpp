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
// out the diagonal). Each settled x_k goes into the sums of all later rows at once, a
// packet of rows at a time, so that when row i comes only its terms of x_{i−2} and x_{i−1} are
// left: one product and one addition wait for x_{i−1}.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver::detail {

/// The row sums of one sweep, taken for i = 0, 1, … in turn. They are kept for a block of
/// up to `kRows` rows at a time; a block's sums start with its rows' later terms, then
/// the terms of the columns before the block.
///
/// `Width` rows go to a packet: 4 (SSE, every x86-64) or 8 (AVX2; `sweep` makes that one
/// only in code compiled for AVX2). With 8, a block's rows go eight to a packet, then four,
/// then one at a time. Every sum is added in the same order whatever the width, so the two
/// give the same bits.
template <std::size_t Width>
class RowSums;

/// The packets of the row sums: GCC vector types, so that the same code is SSE or AVX
/// according to the function it is compiled into. No function takes or returns one by
/// value (GCC warns that an eight-lane one would pass differently with and without AVX).
struct FourRows {
  typedef float Packet __attribute__((vector_size(16)));
  typedef std::int32_t Mask __attribute__((vector_size(16)));
  static constexpr Mask kLane{0, 1, 2, 3};
};
struct EightRows {
  typedef float Packet __attribute__((vector_size(32)));
  typedef std::int32_t Mask __attribute__((vector_size(32)));
  static constexpr Mask kLane{0, 1, 2, 3, 4, 5, 6, 7};
};

template <std::size_t Width>
class RowSums {
  static_assert(Width == 4 || Width == 8);
  using Rows = std::conditional_t<Width == 8, EightRows, FourRows>;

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
  /// begin − 1 come with row begin's take). Out of the row loop (see `sweep`, which
  /// compiles the eight-row form for AVX2).
  [[gnu::noinline]] void start_block(std::size_t begin);

  [[gnu::always_inline]] void fill_block(std::size_t begin) {
    block_begin_ = begin;
    block_end_ = std::min(begin + kRows, n_);
    std::size_t r = begin;
    for (; r + Width <= block_end_; r += Width) later_sums_of_packet<Rows>(r);
    if constexpr (Width == 8) {
      if (r + 4 <= block_end_) {
        later_sums_of_packet<FourRows>(r);
        r += 4;
      }
    }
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

  /// The later sums of the packet's rows from r, added column by column. The first columns
  /// reach the rows one after another: column r + skip + q is a later term of rows
  /// r … r + q only; the other rows, whose sums have not started, add +0 to their +0.
  template <class V>
  [[gnu::always_inline]] void later_sums_of_packet(std::size_t r) {
    using Packet = typename V::Packet;
    constexpr std::size_t lanes = sizeof(Packet) / sizeof(float);
    Packet sum{};
    const std::size_t first = r + skip_;
    std::size_t k = first;
    Packet t;
    for (; k < first + lanes - 1 && k < n_; ++k) {
      term<V>(t, r, k);
      const auto in_row = V::kLane <= static_cast<std::int32_t>(k - first);
      sum += reinterpret_cast<Packet>(reinterpret_cast<typename V::Mask>(t) & in_row);
    }
    for (; k < n_; ++k) {
      term<V>(t, r, k);
      sum += t;
    }
    store(sums_ + (r - block_begin_), sum);
  }

  /// sum_r += A(r, k)·value for the block's rows r from `from` on, a packet at a time.
  /// The packets keep to the block's grid (the one `fill_block` stores the sums in), so
  /// that each load finds the packet stored before it whole (a load across two stores
  /// waits for both); the rows before `from` in the first packet have been taken, so what
  /// it adds there is never read.
  [[gnu::always_inline]] void add_column(std::size_t k, std::size_t from, float value) {
    const float* column = a_.data() + static_cast<std::ptrdiff_t>(k) * a_.outerStride() + block_begin_;
    const std::size_t end = block_end_ - block_begin_;
    std::size_t j = (from - block_begin_) & ~(Width - 1);
    for (; j + Width <= end; j += Width) add_packet<Rows>(column, j, value);
    if constexpr (Width == 8) {
      if (j + 4 <= end) {
        add_packet<FourRows>(column, j, value);
        j += 4;
      }
    }
    for (; j < end; ++j) sums_[j] += column[j] * value;
  }

  template <class V>
  [[gnu::always_inline]] void add_packet(const float* column, std::size_t j, float value) {
    typename V::Packet sum;
    typename V::Packet a;
    typename V::Packet v;
    load(sum, sums_ + j);
    load(a, column + j);
    splat<V>(v, value);
    store(sums_ + j, sum + a * v);
  }

  /// t = A(r, k)·x_k for the packet's rows from r.
  template <class V>
  [[gnu::always_inline]] void term(typename V::Packet& t, std::size_t r, std::size_t k) const {
    typename V::Packet x;
    load(t, a_.data() + static_cast<std::ptrdiff_t>(k) * a_.outerStride() + static_cast<std::ptrdiff_t>(r));
    splat<V>(x, x_[k]);
    t *= x;
  }

  /// Every lane `value`, bit for bit.
  template <class V>
  [[gnu::always_inline]] static void splat(typename V::Packet& p, float value) {
    p = __builtin_shuffle(typename V::Packet{value}, typename V::Mask{});
  }

  template <class P>
  [[gnu::always_inline]] static void load(P& p, const float* from) {
    std::memcpy(&p, from, sizeof p);
  }

  template <class P>
  [[gnu::always_inline]] static void store(float* to, const P& p) {
    std::memcpy(to, &p, sizeof p);
  }

  const MatrixView& a_;
  const float* x_;
  std::size_t n_;
  std::size_t skip_;
  std::size_t block_begin_ = 0;
  std::size_t block_end_ = 0;
  float sums_[kRows];
};

template <>
inline void RowSums<4>::start_block(std::size_t begin) {
  fill_block(begin);
}

template <>
[[gnu::target("avx2")]] inline void RowSums<8>::start_block(std::size_t begin) {
  fill_block(begin);
}

}  // namespace lin_eq_solver::detail

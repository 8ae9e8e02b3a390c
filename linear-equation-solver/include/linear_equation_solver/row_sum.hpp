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
// out the diagonal). Settled values go into the sums of all later rows at once, a packet
// of rows at a time and two columns to a pass: every even row i adds x_{i−2} and x_{i−1}.
// When row i comes, only its terms of x_{i−2} and x_{i−1} are left (of x_{i−1} alone at
// an odd row): one product and one addition wait for x_{i−1}. The pass waits for x_{i−1}
// too, but only the rows after i read what it stores, and row i + 1 waits for x_i anyway.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "linear_equation_solver/step.hpp"

#include "tarven_utils/wide_vectors.hpp"
#include "tarven_utils/x86_lanes.hpp"

namespace lin_eq_solver::detail {

/// The row sums of one sweep, taken for i = 0, 1, … in turn. They are kept for a block of
/// up to `kRows` rows at a time; a block's sums start with its rows' later terms, then
/// the terms of the columns before the block.
///
/// `Width` rows go to a packet: 4 (SSE, every x86-64) or 8 (AVX2; `sweep` makes that one
/// only in code compiled for AVX2). With 8, a block's later sums go eight rows to a packet
/// and its last rows into one more (by masked loads), and the column updates of a matrix
/// of fewer than eight rows four rows to a packet, then one at a time. Every sum is added
/// in the same order whatever the width, so the two give the same bits.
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

protected:
  using Rows = std::conditional_t<Width == 8, EightRows, FourRows>;

public:
  static constexpr std::size_t kRows = 64;

  /// A is square; x holds its values, updated by the sweep row by row; the later terms of
  /// row i start at column i + skip.
  RowSums(const MatrixView& a, const float* x, std::size_t skip)
      : a_(a.data()), stride_(a.outerStride()), x_(x), n_(static_cast<std::size_t>(a.rows())), skip_(skip) {}

  /// Starts the block of rows from `begin`, the end of the previous one (0 first), up to
  /// block_end(): the later terms of its rows, whose values the sweep has not reached,
  /// then the terms of columns 0 … begin − 3 (columns begin − 2 and begin − 1 come with
  /// row begin's take). Out of the row loop (see `sweep`, which compiles the eight-row form
  /// for AVX2); the sweep runs its rows block by block, so that no call lies in its row loop
  /// and the compiler keeps the loop's pointers in registers.
  void start_block(std::size_t begin) { start_block_from(begin, begin); }

  /// The end of the block last started: read by the sweep from here, as the column updates
  /// read it, so that the compiler keeps one copy of it.
  std::size_t block_end() const { return block_end_; }

  /// Whether the matrix has `Width` rows or more, so that a column's last packet may run on
  /// past the block (see `add_columns`); `take` is told it, tested once a sweep.
  bool long_columns() const { return n_ >= Width; }

  /// Row i's sum for i ≥ 2, once x_0 … x_{i−1} hold their new values; `diagonal` is where
  /// A(i, i) is stored, `x` the sweep's pointer to the values (the one given here, so that
  /// the loop holds one), `previous` is x_{i−1} and `kLong` is long_columns(). Rows must
  /// come in order within the block last started. Inline in the sweep's row loop: a call
  /// would spill the loop's floats at every row.
  template <bool kLong>
  [[gnu::always_inline]] float take(std::size_t i, const float* diagonal, const float* x, float previous) {
    // The row's entries from the sweep's one pointer, A(i, i − q) at diagonal − q·stride.
    // An even row adds its own terms of x_{i−2} and x_{i−1}, and both go into the later
    // rows' sums (read first: the pass adds into the rows before i + 1 in its first packet);
    // an odd row adds only its term of x_{i−1}, as the row before it has added x_{i−2}.
    // Blocks start at even rows, and a block's sums start with the columns before
    // begin − 2, so its first row is an even one.
    float s = sums_[i - block_begin_];
    if (i % 2 == 0) {
      const float* const column = diagonal - 2 * stride_ - i;
      s += column[i] * x[i - 2];
      add_columns<kLong>(column, i + 1, x[i - 2], previous);
    }
    return s + diagonal[-stride_] * previous;
  }

  /// `take` for row 0 or 1 of the first block, which has no x_{i−2}; `previous` is unused
  /// for row 0.
  float take_first(std::size_t i, const float* diagonal, float previous) const {
    return i == 0 ? sums_[0] : sums_[1] + diagonal[-stride_] * previous;
  }

protected:
  /// start_block(begin) with the later sums of the rows from begin up to `from` (begin or
  /// begin + Width) already in place.
  [[gnu::noinline]] void start_block_from(std::size_t begin, std::size_t from);

  /// Where A(r, k) is stored.
  std::ptrdiff_t offset_of(std::size_t r, std::size_t k) const {
    return static_cast<std::ptrdiff_t>(k) * stride_ + static_cast<std::ptrdiff_t>(r);
  }

  /// Column k from row r.
  const float* at(std::size_t r, std::size_t k) const { return a_ + offset_of(r, k); }

  float entry(std::size_t r, std::size_t k) const { return *at(r, k); }

  /// The first part of start_block_from: the block's bounds and the later sums of its rows
  /// from `from` a whole packet at a time; the row the others start at.
  [[gnu::always_inline]] std::size_t fill_packets(std::size_t begin, std::size_t from) {
    block_begin_ = begin;
    block_end_ = std::min(begin + kRows, n_);
    std::size_t r = from;
    for (; r + Width <= block_end_; r += Width) later_sums_of_packet<Rows>(r);
    return r;
  }

  /// The last part of start_block, once every row of the block has its later sum.
  [[gnu::always_inline]] void finish_block(std::size_t begin) {
    std::fill_n(sums_ + (block_end_ - begin), Width - 1, 0.0f);
    // Only a later block (begin ≥ kRows ≥ Width) has such columns, an even number of them.
    for (std::size_t k = 0; k + 2 < begin; k += 2) add_columns<true>(at(0, k), begin, x_[k], x_[k + 1]);
  }

  /// Row r's later sum on its own, added left to right from +0.
  float later_sum(std::size_t r) const {
    float s = 0.0f;
    for (std::size_t k = r + skip_; k < n_; ++k) {
      s += entry(r, k) * x_[k];
    }
    return s;
  }

  /// The later sums of the packet's rows from r, added column by column. The first columns
  /// reach the rows one after another: column r + skip + q is a later term of rows
  /// r … r + q only; the other rows, whose sums have not started, add +0 to their +0. The
  /// packet's rows all lie in the matrix, so those first columns do too.
  template <class V>
  [[gnu::always_inline]] void later_sums_of_packet(std::size_t r) {
    using Packet = typename V::Packet;
    constexpr std::size_t lanes = sizeof(Packet) / sizeof(float);
    Packet sum{};
    Packet t;
    std::size_t k = r + skip_;
    std::ptrdiff_t offset = offset_of(r, k);
#pragma GCC unroll 8
    for (std::size_t q = 0; q + 1 < lanes; ++q, ++k, offset += stride_) {
      term<V>(t, offset, k);
      const auto in_row = V::kLane <= static_cast<std::int32_t>(q);
      sum += reinterpret_cast<Packet>(reinterpret_cast<typename V::Mask>(t) & in_row);
    }
#pragma GCC unroll 4
    for (; k < n_; ++k, offset += stride_) {
      term<V>(t, offset, k);
      sum += t;
    }
    store(sums_ + (r - block_begin_), sum);
  }

  /// The later sums of the last rows from r, fewer than eight, in one eight-row packet as
  /// `later_sums_of_packet` forms it: the rows end the matrix (a block of fewer than kRows
  /// rows is the last one), so that every one of their later columns reaches them one
  /// after another and is masked; the entries are read by a masked load, which reads
  /// nothing past the last row (and gives +0 there, whose sums land in the spare ones).
  [[gnu::always_inline]] TARVEN_TARGET_AVX2 void later_sums_of_last_rows(std::size_t r) {
    using Packet = EightRows::Packet;
    using Mask = EightRows::Mask;
    const Mask rows = EightRows::kLane < static_cast<std::int32_t>(n_ - r);
    Packet sum{};
    Packet t;
    Packet x;
    std::size_t k = r + skip_;
    std::ptrdiff_t offset = offset_of(r, k);
    // At most seven columns, fewer than the lanes.
    const std::size_t columns = n_ - k;
#pragma GCC unroll 8
    for (std::size_t q = 0; q + 1 < 8; ++q, ++k, offset += stride_) {
      if (q == columns) break;
      t = _mm256_maskload_ps(a_ + offset, reinterpret_cast<__m256i>(rows));
      splat<EightRows>(x, x_[k]);
      t *= x;
      const auto in_row = EightRows::kLane <= static_cast<std::int32_t>(q);
      sum += reinterpret_cast<Packet>(reinterpret_cast<Mask>(t) & in_row);
    }
    store(sums_ + (r - block_begin_), sum);
  }

  /// sum_r ← (sum_r + A(r, k)·first) + A(r, k + 1)·second for the block's rows r from `from`
  /// on, a packet at a time, with A(0, k) stored at `column`: two columns to a pass, which
  /// loads and stores each packet of sums once for both. The packets keep to the block's
  /// grid (the one `start_block` stores the sums in; blocks start at multiples of kRows, so
  /// that is the grid of rows counted from 0), so that each load finds the packet stored
  /// before it whole (a load across two stores waits for both); the rows before `from` in
  /// the first packet have been taken, so what it adds there is never read.
  ///
  /// With Width rows or more (kLong), the last packet runs on past the block: its lanes there
  /// read the entries stored after the columns' (those of the next column, at most Width − 1
  /// of them, as k + 1 ≤ n − 2 is followed by a column of at least Width rows) and add into
  /// the spare sums, which are never taken.
  template <bool kLong>
  [[gnu::always_inline]] void add_columns(const float* column, std::size_t from, float first, float second) {
    const float* const next = column + stride_;
    std::size_t r = from & ~(Width - 1);
    if constexpr (kLong) {
      for (; r < block_end_; r += Width) add_packet<Rows>(column, next, r, first, second);
      return;
    }
    for (; r + Width <= block_end_; r += Width) add_packet<Rows>(column, next, r, first, second);
    if constexpr (Width == 8) {
      if (r + 4 <= block_end_) {
        add_packet<FourRows>(column, next, r, first, second);
        r += 4;
      }
    }
    for (; r < block_end_; ++r) {
      float& sum = sums_[r - block_begin_];
      sum = sum + column[r] * first + next[r] * second;
    }
  }

  /// The packet of rows from r of `add_columns`, the next column's entries at `next`.
  template <class V>
  [[gnu::always_inline]] void add_packet(const float* column, const float* next, std::size_t r, float first,
                                         float second) {
    typename V::Packet sum;
    typename V::Packet a;
    typename V::Packet b;
    typename V::Packet v;
    typename V::Packet w;
    float* const sums = sums_ + (r - block_begin_);
    load(sum, sums);
    load(a, column + r);
    load(b, next + r);
    splat<V>(v, first);
    splat<V>(w, second);
    store(sums, sum + a * v + b * w);
  }

  /// t = A(r, k)·x_k for the packet's rows from r, at offset_of(r, k).
  template <class V>
  [[gnu::always_inline]] void term(typename V::Packet& t, std::ptrdiff_t offset, std::size_t k) const {
    typename V::Packet x;
    load(t, a_ + offset);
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

  /// Stored as floats: a copy through memcpy may alias anything, so after it the compiler
  /// would reload every index and pointer of the sweep from memory.
  template <class P>
  [[gnu::always_inline]] static void store(float* to, const P& p) {
    typedef float Floats __attribute__((vector_size(sizeof(P)), aligned(alignof(float))));
    *reinterpret_cast<Floats*>(to) = p;
  }

  const float* a_;
  std::ptrdiff_t stride_;
  const float* x_;
  std::size_t n_;
  std::size_t skip_;
  std::size_t block_begin_ = 0;
  std::size_t block_end_ = 0;
  /// The block's sums, then the spare ones the last packet of a column runs into.
  float sums_[kRows + Width - 1];
};

template <>
inline void RowSums<4>::start_block_from(std::size_t begin, std::size_t from) {
  std::size_t r = fill_packets(begin, from);
  for (; r < block_end_; ++r) sums_[r - begin] = later_sum(r);
  finish_block(begin);
}

template <>
TARVEN_TARGET_AVX2 inline void RowSums<8>::start_block_from(std::size_t begin, std::size_t from) {
  const std::size_t r = fill_packets(begin, from);
  if (r < block_end_) later_sums_of_last_rows(r);
  finish_block(begin);
}

}  // namespace lin_eq_solver::detail

#pragma once

// Row sums that carry the later sums of the first packet of rows from one Gauss–Seidel
// sweep into the next. A sweep's row 0 waits for s_r = Σ_{k ≥ r} A(r, k)·x_k of the
// packet's rows r, n additions one after another. Every x_k is final once the sweep has
// passed row k, so the sweep adds the same terms, in the same order (lane r adds +0 before
// column r, as `RowSums` does), as the columns settle, two at a time with the columns of
// the even rows' takes; the next sweep starts from them and waits only for the last
// columns of the sweep before.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "linear_equation_solver/carried_sums.hpp"
#include "linear_equation_solver/row_sum.hpp"
#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver::detail {

/// RowSums for s_i = Σ_k A(i, k)·x_k (no column skipped) of a matrix of `Width` rows or
/// more (long_columns()), whose first block starts from `carried` when that is valid and
/// which forms `carried` for the next sweep. `carried` is invalid from the first block's
/// start until `finish`.
template <std::size_t Width>
class CarriedRowSums : public RowSums<Width> {
  using Base = RowSums<Width>;
  using Rows = typename Base::Rows;
  using Packet = typename Rows::Packet;

public:
  CarriedRowSums(const MatrixView& a, const float* x, CarriedSums& carried) : Base(a, x, 0), carried_(carried) {}

  /// RowSums::start_block, the first block's first packet from `carried` when valid.
  void start_block(std::size_t begin) {
    if (begin != 0) {
      Base::start_block(begin);
      return;
    }
    std::size_t from = 0;
    if (carried_.valid) {
      std::copy_n(carried_.first, Width, this->sums_);
      from = Width;
    }
    carried_.valid = false;
    // Zeroed as one packet (a fill stores 16 bytes at a time): the first `carry` loads it
    // whole, and a load takes its value from an earlier store only when that store holds
    // all of it.
    this->store(carried_.first, Packet{});
    this->start_block_from(0, from);
  }

  /// RowSums::take; an even row also adds its columns i − 2 and i − 1 into `carried`.
  template <bool kLong>
  [[gnu::always_inline]] float take(std::size_t i, const float* diagonal, const float* x, float previous) {
    if (i % 2 == 0) carry(diagonal - 2 * this->stride_ - i, i - 2, x[i - 2], previous);
    return Base::template take<kLong>(i, diagonal, x, previous);
  }

  /// Ends a sweep that took every row: the columns no take has added (the last two of an
  /// even n, the last of an odd one) go into `carried`, which then holds for the next.
  [[gnu::always_inline]] void finish() {
    const std::size_t n = this->n_;
    if (n % 2 == 0) {
      carry(this->at(0, n - 2), n - 2, this->x_[n - 2], this->x_[n - 1]);
    } else {
      // n − 1 ≥ Width − 1: every row of the packet has the column.
      Packet sum;
      Packet t;
      this->load(sum, carried_.first);
      product(t, this->at(0, n - 1), this->x_[n - 1]);
      this->store(carried_.first, sum + t);
    }
    carried_.valid = true;
  }

private:
  /// carried ← (carried + A(·, k)·first) + A(·, k + 1)·second over the packet's rows, for
  /// an even k, with A(0, k) stored at `column`.
  [[gnu::always_inline]] void carry(const float* column, std::size_t k, float first, float second) {
    Packet sum;
    Packet t;
    Packet u;
    this->load(sum, carried_.first);
    product(t, column, first);
    product(u, column + this->stride_, second);
    // Only the columns before the packet's last row leave out some of its rows.
    if (k + 2 <= Width) {
      keep_rows_to(t, k);
      keep_rows_to(u, k + 1);
    }
    this->store(carried_.first, sum + t + u);
  }

  /// t = A(r, k)·x_k for the packet's rows r, with A(0, k) stored at `column`.
  [[gnu::always_inline]] static void product(Packet& t, const float* column, float x_k) {
    Packet x;
    Base::load(t, column);
    Base::template splat<Rows>(x, x_k);
    t *= x;
  }

  /// t's lanes r ≤ k kept, the others +0: column k is a later term of rows 0 … k only.
  [[gnu::always_inline]] static void keep_rows_to(Packet& t, std::size_t k) {
    const auto in_row = Rows::kLane <= static_cast<std::int32_t>(k);
    t = reinterpret_cast<Packet>(reinterpret_cast<typename Rows::Mask>(t) & in_row);
  }

  CarriedSums& carried_;
};

}  // namespace lin_eq_solver::detail

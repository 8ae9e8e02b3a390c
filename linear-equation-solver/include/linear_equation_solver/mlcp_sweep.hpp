#pragma once

// The sweep shared by every projected step: for each row in order, the unconstrained value K
// from the current x, a non-finite K ends the sweep, then the relaxed value is clamped into
// the row's bounds.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <utility>

#include "linear_equation_solver/lcp.hpp"
#include "linear_equation_solver/row_sum.hpp"
#include "linear_equation_solver/step.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace lin_eq_solver::detail {

/// A is n × n and b, x, tolerance and the bound arrays hold at least n entries, else
/// "Matrix index out of bounds.".
void check_problem(const lcp::MixedDLCP& p);

/// y clamped into `bound` (lower bound first, then upper; a NaN y stays NaN) once the
/// bound is checked to be consistent (see MixedDLCP::get_bound). The lower bound by a
/// branch: a row held at it then gives the bound itself, which the next row need not wait
/// for y to give, as a max of y would make it; the barrier keeps the compiler from folding
/// the branch back into that max.
inline float clamp(float y, std::pair<float, float> bound) {
  auto [lo, hi] = lcp::detail::consistent(bound);
  if (y < lo) {
    asm("" : "+x"(lo));
    return lo;
  }
  if (y > hi) y = hi;
  return y;
}

// The targets from row i's A_ii, x_i, b_i and sum s, each with the column its row's later
// terms start at (see RowSums).

/// K = (A_ii·x_i − b_i − s)·(1/A_ii) with s = Σ_k A_ik·x_k over the whole row. A product with
/// the reciprocal, not a division: the reciprocal waits for nothing the sweep computes, so
/// that the chain from row to row holds a multiplication where it held a division.
struct FullRowTarget {
  static constexpr std::size_t kSkip = 0;
  float operator()(std::size_t, float a_ii, float x_i, float b_i, float s) const {
    return (a_ii * x_i - b_i - s) * (1.0f / a_ii);
  }
};

/// FullRowTarget with the reciprocals 1/A_ii formed once for the problem (the same bits).
struct ReciprocalRowTarget {
  static constexpr std::size_t kSkip = 0;
  const float* reciprocal;
  float operator()(std::size_t i, float a_ii, float x_i, float b_i, float s) const {
    return (a_ii * x_i - b_i - s) * reciprocal[i];
  }
};

/// K = (−b_i − s)/A_ii with s = Σ_{k≠i} A_ik·x_k.
struct OffDiagonalTarget {
  static constexpr std::size_t kSkip = 1;
  float operator()(std::size_t, float a_ii, float, float b_i, float s) const { return (-b_i - s) / a_ii; }
};

/// Walks the rows of a sweep in order, block by block of `sums` (with `kLong` =
/// sums.long_columns()): row(i, diagonal, s) gets A_ii's address and row i's sum and sets
/// `previous` to the new x_i; it returns false to end the walk there, and then so does
/// this. Rows 0 and 1 (of the first block only: a later one starts at kRows) are taken
/// apart, so that the loop of the others tests for neither; the diagonal moves on as a
/// row starts, so that it never points past A_{n−1,n−1}. With kLong, the blocks before the
/// last go in a loop and the last one (the only one of up to kRows rows) after it, so that
/// nothing of that loop is kept through the last block's rows; fewer rows than a packet
/// make a single block, walked by the plain loop of blocks.
template <bool kLong, class Sums, class Row>
[[gnu::always_inline]] inline bool walk_rows(Sums& sums, std::size_t n, const float* a, std::ptrdiff_t diagonal_step,
                                             const float* x, const float& previous, Row&& row) {
  const float* diagonal = a;
  const auto block = [&](std::size_t begin) __attribute__((always_inline)) {
    sums.start_block(begin);
    const std::size_t end = sums.block_end();
    std::size_t i = begin;
    for (; i < std::min<std::size_t>(end, 2); ++i) {
      if (i > 0) diagonal += diagonal_step;
      if (!row(i, diagonal, sums.take_first(i, diagonal, previous))) return false;
    }
    for (; i < end; ++i) {
      diagonal += diagonal_step;
      if (!row(i, diagonal, sums.template take<kLong>(i, diagonal, x, previous))) return false;
    }
    return true;
  };
  if constexpr (kLong) {
    std::size_t begin = 0;
    for (; begin + Sums::kRows < n; begin += Sums::kRows) {
      if (!block(begin)) return false;
    }
    return block(begin);
  } else {
    for (std::size_t begin = 0; begin < n; begin = sums.block_end()) {
      if (!block(begin)) return false;
    }
    return true;
  }
}

/// The rows of one sweep (see `sweep_with`), with `kLong` = sums.long_columns().
template <bool kLong, class Sums, class Target, class Relax>
[[gnu::always_inline]] inline MlcpStepResult sweep_rows(lcp::MixedDLCP& p, Sums& sums, Target target, Relax& relax) {
  const auto n = static_cast<std::size_t>(p.a.rows());
  // The views as locals, which the compiler keeps in registers through the row loop
  // (fields of `p` it would reload after every block start).
  const float* const a = p.a.data();
  const std::ptrdiff_t diagonal_step = p.a.outerStride() + 1;
  const std::span<float> x = p.x;
  const std::span<const float> b = p.b;
  const std::span<const float> tolerance = p.tolerance;
  const lcp::FrictionBounds bounds = p.bounds;
  float residual = 0.0f;
  float sum_sq = 0.0f;
  bool converged = true;
  float previous = 0.0f;
  // Row i from its sum s; false, with x_i and the later rows unchanged, when K is not finite.
  const auto row = [&](std::size_t i, const float* diagonal, float s) __attribute__((always_inline)) {
    const float k = target(i, *diagonal, x[i], b[i], s);
    if (!std::isfinite(k)) return false;
    // check_problem has checked every bound array against the rows.
    const auto bound = bounds.get_bound_in_range(i, x);
    const float old = x[i];
    const float relaxed = relax(i, old, k);
    // A value inside its bounds (as most are) implies they are consistent and needs no
    // clamp: a branch, which lets the next row start before the comparisons are done.
    const float y = bound.first <= relaxed && relaxed <= bound.second ? relaxed : clamp(relaxed, bound);
    x[i] = y;
    previous = y;
    const float d = y - old;
    sum_sq += d * d;
    // The residual is never NaN, so fmax(residual, |d|) is this comparison, which skips a NaN d.
    if (residual < std::abs(d)) residual = std::abs(d);
    converged = converged && std::abs(d) <= tolerance[i];
    return true;
  };
  const bool finite = walk_rows<kLong>(sums, n, a, diagonal_step, x.data(), previous, row);
  // The result carries the two floats in one register; without this barrier the compiler
  // keeps them packed through the row loop, at two shuffles and a copy every row.
  asm("" : "+x"(residual), "+x"(sum_sq));
  if (!finite) return {residual, sum_sq, StepStatus::NonFinite};
  return {residual, sum_sq, converged ? StepStatus::Converged : StepStatus::NotConverged};
}

/// One sweep: K = target(i); y = relax(i, x_i, K); x_i ← y clamped into get_bound(i)
/// (lower bound first, then upper; a NaN y stays NaN). Reports the largest |Δx| (NaN
/// ignored), Σ Δx² and whether every |Δx_i| ≤ tolerance_i; a non-finite K stops at once
/// with NonFinite, leaving x_i and the later rows unchanged. `Sums` is RowSums<4> or
/// RowSums<8>: both give the same bits.
template <class Sums, class Target, class Relax>
[[gnu::always_inline]] inline MlcpStepResult sweep_with(lcp::MixedDLCP& p, Target target, Relax& relax) {
  check_problem(p);
  Sums sums(p.a, p.x.data(), Target::kSkip);
  // Tested once, not at every row's column update.
  if (sums.long_columns()) return sweep_rows<true>(p, sums, target, relax);
  return sweep_rows<false>(p, sums, target, relax);
}

/// `sweep_with` eight rows to a packet, compiled for AVX2. Flattened: the row walk and every
/// inline part of it go into this one function, whatever the inliner's size limits; only a
/// block's start (`start_block_from`, out of line) stays a call.
template <class Target, class Relax>
[[gnu::flatten]] TARVEN_TARGET_AVX2 MlcpStepResult wide_sweep(lcp::MixedDLCP& p, Target target, Relax& relax) {
  return sweep_with<RowSums<8>>(p, target, relax);
}

/// `sweep_with` in the widest packets this processor runs.
template <class Target, class Relax>
MlcpStepResult sweep(lcp::MixedDLCP& p, Target target, Relax&& relax) {
  if (tarven_utils::has_wide_vectors()) return wide_sweep(p, target, relax);
  return sweep_with<RowSums<4>>(p, target, relax);
}

}  // namespace lin_eq_solver::detail

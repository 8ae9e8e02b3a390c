#pragma once

// What a projected sweep reads of each row besides A: its right side, its bounds and its
// tolerance, either from the problem's arrays or packed once for all the sweeps of one
// problem, beside the row's reciprocal 1/A_ii. Packed, a row's values lie in one record
// that the sweep walks with one pointer, where the arrays took six (the right sides, the
// reciprocals, the tolerances, the friction records and both bounds), which the row loop
// could not all keep in registers.

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "linear_equation_solver/lcp.hpp"

namespace lin_eq_solver::detail {

/// The rows as the problem holds them; every array covers the rows (`check_problem`).
struct ProblemRows {
  std::span<const float> b;
  std::span<const float> tolerance;
  lcp::FrictionBounds bounds;

  explicit ProblemRows(const lcp::MixedDLCP& p) : b(p.b), tolerance(p.tolerance), bounds(p.bounds) {}

  float right_side(std::size_t i) const { return b[i]; }
  float tolerance_of(std::size_t i) const { return tolerance[i]; }
  std::pair<float, float> bound(std::size_t i, std::span<const float> x) const {
    return bounds.get_bound_in_range(i, x);
  }
};

}  // namespace lin_eq_solver::detail

namespace lin_eq_solver::gauss_seidel {

/// One row's values for the sweeps of a problem: b_i, 1/A_ii, the tolerance, and the bounds
/// (lower, upper), or for a friction row (`friction` not 0) its μ and normal row m, whose
/// bounds are ±x_m·μ.
struct SweptRow {
  float b;
  float reciprocal;
  float tolerance;
  float lower;
  float upper;
  float mu;
  std::uint32_t friction;
  std::uint32_t normal_row;
};

/// The packed rows as the sweep reads them; a friction row's normal row was checked against
/// x when it was packed.
struct PackedRows {
  const SweptRow* rows;

  float right_side(std::size_t i) const { return rows[i].b; }
  float tolerance_of(std::size_t i) const { return rows[i].tolerance; }
  std::pair<float, float> bound(std::size_t i, std::span<const float> x) const {
    const SweptRow& row = rows[i];
    if (row.friction != 0) {
      const float t = x[row.normal_row] * row.mu;
      return {-t, t};
    }
    return {row.lower, row.upper};
  }
};

/// K = (A_ii·x_i − b_i − s)·(1/A_ii) with the packed reciprocal (`detail::FullRowTarget`'s
/// bits).
struct PackedRowTarget {
  static constexpr std::size_t kSkip = 0;
  const SweptRow* rows;
  float operator()(std::size_t i, float a_ii, float x_i, float b_i, float s) const {
    return (a_ii * x_i - b_i - s) * rows[i].reciprocal;
  }
};

}  // namespace lin_eq_solver::gauss_seidel

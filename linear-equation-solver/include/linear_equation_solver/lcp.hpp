#pragma once

// A mixed linear complementarity problem: row i asks for (A·x + b)_i = 0 with x_i kept inside
// [lo_i, hi_i]; a friction row's bounds follow its normal row's current impulse.

#include <cstdint>
#include <span>
#include <utility>

#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver::lcp {

/// Friction metadata of a row: when present (flag ≠ 0) the row's bounds are
/// [−μ·x_normal_row, μ·x_normal_row] and its stored bounds are ignored.
struct TangentFriction {
  std::uint64_t present = 0;
  std::uint64_t normal_row = 0;
  float mu = 0.0f;
};

/// The bounds of every row: friction records first, then the stored lower and upper bounds.
struct FrictionBounds {
  std::span<const TangentFriction> friction;
  std::span<const float> lower;
  std::span<const float> upper;

  /// (−t, t) with t = x_m·μ for a friction row with normal row m, else (lower_i, upper_i).
  /// Indices are checked ("Matrix index out of bounds."); MixedDLCP::get_bound validates
  /// the pair.
  std::pair<float, float> get_bound(std::size_t i, std::span<const float> x) const;

  /// get_bound for a row i that all three arrays are known to cover (a sweep checks that
  /// once for all its rows); a friction row's normal row is still checked.
  std::pair<float, float> get_bound_in_range(std::size_t i, std::span<const float> x) const;
};

/// Per-row relaxation of the variable SOR step: 1.0 on friction rows, 0.5 on the others.
struct FrictionFactor {
  std::span<const TangentFriction> friction;

  float get_factor(std::size_t i) const;
};

/// The problem a projected step sweeps; x is updated in place.
struct MixedDLCP {
  MatrixView a;
  std::span<const float> b;
  std::span<float> x;
  FrictionBounds bounds;
  std::span<const float> tolerance;

  /// Row i's (lo, hi) from the current x. Faults "min > max, or either was NaN. min = {},
  /// max = {}" when lo > hi or either is NaN.
  std::pair<float, float> get_bound(std::size_t i) const;

  /// get_bound for a row i that every bound array is known to cover.
  std::pair<float, float> get_bound_in_range(std::size_t i) const;

  /// x_i ← min(hi, max(lo, x_i)) for i = 0 … n−1 in order, so a friction row after its
  /// normal row is projected with the normal row's projected value.
  void clamp_x();
};

namespace detail {
// The failure paths of the bounds, out of line: the bounds themselves are read once
// per row of every sweep and stay inline.
[[noreturn]] void index_out_of_bounds();
[[noreturn]] void inconsistent_bounds(float lo, float hi);

inline void check_index(std::size_t i, std::size_t len) {
  if (i >= len) index_out_of_bounds();
}
}  // namespace detail

inline std::pair<float, float> FrictionBounds::get_bound_in_range(std::size_t i, std::span<const float> x) const {
  const TangentFriction& f = friction[i];
  if (f.present != 0) {
    detail::check_index(f.normal_row, x.size());
    const float t = x[f.normal_row] * f.mu;
    return {-t, t};
  }
  return {lower[i], upper[i]};
}

inline std::pair<float, float> FrictionBounds::get_bound(std::size_t i, std::span<const float> x) const {
  detail::check_index(i, friction.size());
  if (friction[i].present == 0) {
    detail::check_index(i, lower.size());
    detail::check_index(i, upper.size());
  }
  return get_bound_in_range(i, x);
}

namespace detail {
inline std::pair<float, float> consistent(std::pair<float, float> bound) {
  if (!(bound.first <= bound.second)) inconsistent_bounds(bound.first, bound.second);
  return bound;
}
}  // namespace detail

inline std::pair<float, float> MixedDLCP::get_bound(std::size_t i) const {
  return detail::consistent(bounds.get_bound(i, x));
}

inline std::pair<float, float> MixedDLCP::get_bound_in_range(std::size_t i) const {
  return detail::consistent(bounds.get_bound_in_range(i, x));
}

}  // namespace lin_eq_solver::lcp

#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <span>

namespace tarven_utils {

/// Larger of two floats; a NaN operand is ignored (NaN only when both are NaN).
template <std::floating_point F>
constexpr F fmax(F a, F b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return a < b ? b : a;
}

/// Smaller of two floats; a NaN operand is ignored (NaN only when both are NaN).
template <std::floating_point F>
constexpr F fmin(F a, F b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return b < a ? b : a;
}

/// Faults with "min > max, or either was NaN. min = {}, max = {}".
[[noreturn]] void unordered_clamp_bounds(float lo, float hi);
[[noreturn]] void unordered_clamp_bounds(double lo, double hi);

namespace detail {

template <std::floating_point F>
F clamp_checked(F value, F lo, F hi) {
  if (!(lo <= hi)) unordered_clamp_bounds(lo, hi);
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}

}  // namespace detail

/// Clamps `value` to [lo, hi]. Faults with
/// "min > max, or either was NaN. min = {}, max = {}" when the bounds are unordered.
/// A NaN value stays NaN. Inline: the solvers clamp every row of every sweep.
inline float checked_clamp(float value, float lo, float hi) { return detail::clamp_checked(value, lo, hi); }
inline double checked_clamp(double value, double lo, double hi) { return detail::clamp_checked(value, lo, hi); }

/// Float to integer with saturation: NaN gives 0, values beyond the integer's range
/// give its nearest bound, everything else is truncated toward zero.
template <std::integral I, std::floating_point F>
constexpr I saturating_cast(F value) {
  if (std::isnan(value)) return 0;
  constexpr auto lo = std::numeric_limits<I>::min();
  constexpr auto hi = std::numeric_limits<I>::max();
  // Both bounds are powers of two (or zero) and so exact in F; hi + 1 is too.
  if (value <= static_cast<F>(lo)) return lo;
  if (value >= static_cast<F>(hi) + F(1)) return hi;
  return static_cast<I>(value);
}

/// Whether every value is finite (no NaN, no infinity).
inline bool all_finite(std::span<const float> values) {
  for (const float value : values)
    if (!std::isfinite(value)) return false;
  return true;
}

}  // namespace tarven_utils

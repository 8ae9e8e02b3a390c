#pragma once

#include "tarven_utils/float_ops.hpp"

namespace qchull::algo::quick_hull::data_tolerances {

inline constexpr double kEpsilon = 2.220446049250313e-16;  // 2^−52
inline constexpr double kSqrt3 = 1.7320508075688772;

/// The data tolerance of the growth, t = max((m + min(m·√3, s)·3·1.01)·2^−52, 2^−52), with m
/// the largest and s the sum of the per-axis magnitudes of the extreme coordinates.
inline double data_tolerance(double m, double s) {
  return tarven_utils::fmax((m + tarven_utils::fmin(m * kSqrt3, s) * 3.0 * 1.01) * kEpsilon, kEpsilon);
}

}  // namespace qchull::algo::quick_hull::data_tolerances

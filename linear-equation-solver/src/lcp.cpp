#include "linear_equation_solver/lcp.hpp"

#include <cmath>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/text.hpp"

namespace lin_eq_solver::lcp {

void detail::index_out_of_bounds() { tarven_utils::fault("Matrix index out of bounds."); }

void detail::inconsistent_bounds(float lo, float hi) {
  tarven_utils::fault(fmt::format("min > max, or either was NaN. min = {}, max = {}", tarven_utils::text::debug(lo),
                                  tarven_utils::text::debug(hi)));
}

float FrictionFactor::get_factor(std::size_t i) const {
  detail::check_index(i, friction.size());
  return friction[i].present != 0 ? 1.0f : 0.5f;
}

void MixedDLCP::clamp_x() {
  const auto n = static_cast<std::size_t>(a.rows());
  if (x.size() < n) tarven_utils::fault("Matrix index out of bounds.");
  // Bound arrays that cover every row (as a sweep's do) need no index check per row.
  const bool in_range = bounds.friction.size() >= n && bounds.lower.size() >= n && bounds.upper.size() >= n;
  for (std::size_t i = 0; i < n; ++i) {
    const auto [lo, hi] = in_range ? get_bound_in_range(i) : get_bound(i);
    // lo ≤ hi and neither is NaN (`consistent`), so fmin(hi, fmax(lo, x_i)) is these two
    // comparisons: a NaN x_i fails the first and takes lo.
    const float raised = x[i] > lo ? x[i] : lo;
    x[i] = raised < hi ? raised : hi;
  }
}

}  // namespace lin_eq_solver::lcp

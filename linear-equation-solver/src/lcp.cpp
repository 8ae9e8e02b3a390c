#include "linear_equation_solver/lcp.hpp"

#include <cmath>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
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
  for (std::size_t i = 0; i < n; ++i) {
    const auto [lo, hi] = get_bound(i);
    x[i] = tarven_utils::fmin(hi, tarven_utils::fmax(lo, x[i]));
  }
}

}  // namespace lin_eq_solver::lcp

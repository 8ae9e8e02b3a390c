#include "linear_equation_solver/lcp.hpp"

#include <cmath>

#include <fmt/format.h>

#include "tarven_utils/fault.hpp"
#include "tarven_utils/float_ops.hpp"
#include "tarven_utils/text.hpp"

namespace lin_eq_solver::lcp {

namespace {

void check_index(std::size_t i, std::size_t len) {
  if (i >= len) tarven_utils::fault("Matrix index out of bounds.");
}

}  // namespace

std::pair<float, float> FrictionBounds::get_bound(std::size_t i, std::span<const float> x) const {
  check_index(i, friction.size());
  const TangentFriction& f = friction[i];
  if (f.present != 0) {
    check_index(f.normal_row, x.size());
    const float t = x[f.normal_row] * f.mu;
    return {-t, t};
  }
  check_index(i, lower.size());
  check_index(i, upper.size());
  return {lower[i], upper[i]};
}

float FrictionFactor::get_factor(std::size_t i) const {
  check_index(i, friction.size());
  return friction[i].present != 0 ? 1.0f : 0.5f;
}

std::pair<float, float> MixedDLCP::get_bound(std::size_t i) const {
  const auto [lo, hi] = bounds.get_bound(i, x);
  if (!(lo <= hi)) {
    tarven_utils::fault(fmt::format("min > max, or either was NaN. min = {}, max = {}", tarven_utils::text::debug(lo),
                                    tarven_utils::text::debug(hi)));
  }
  return {lo, hi};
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

#include "linear_equation_solver/mlcp_sweep.hpp"

#include "tarven_utils/fault.hpp"

namespace lin_eq_solver::detail {

void check_problem(const lcp::MixedDLCP& p) {
  const auto n = static_cast<std::size_t>(p.a.rows());
  const bool fits = static_cast<std::size_t>(p.a.cols()) == n && p.b.size() >= n && p.x.size() >= n &&
                    p.tolerance.size() >= n && p.bounds.friction.size() >= n && p.bounds.lower.size() >= n &&
                    p.bounds.upper.size() >= n;
  if (!fits) tarven_utils::fault("Matrix index out of bounds.");
}

float full_row_target(const lcp::MixedDLCP& p, std::size_t i) {
  float s = 0.0f;
  const auto n = static_cast<std::size_t>(p.a.cols());
  for (std::size_t k = 0; k < n; ++k) s += p.a(i, k) * p.x[k];
  return (p.a(i, i) * p.x[i] - p.b[i] - s) / p.a(i, i);
}

float off_diagonal_target(const lcp::MixedDLCP& p, std::size_t i) {
  float s = 0.0f;
  const auto n = static_cast<std::size_t>(p.a.cols());
  for (std::size_t k = 0; k < n; ++k) {
    if (k != i) s += p.a(i, k) * p.x[k];
  }
  return (-p.b[i] - s) / p.a(i, i);
}

}  // namespace lin_eq_solver::detail

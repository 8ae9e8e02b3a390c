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

}  // namespace lin_eq_solver::detail

#pragma once

// Successive over-relaxation: K = (−b_i − Σ_{k≠i} A_ik·x_k)/A_ii and
// x_i ← (1 − ω)·x_i + ω·K, projected onto the row's bounds.

#include "linear_equation_solver/lcp.hpp"
#include "linear_equation_solver/mlcp_sweep.hpp"
#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver::sor {

/// One relaxation factor ω for every row (unchecked here).
struct SoR {
  float relaxation;

  MlcpStepResult step(lcp::MixedDLCP& problem) const;
};

/// A factor per row: ω_i = get_factor.get_factor(i).
template <class GetFactor>
struct DynSoR {
  GetFactor get_factor;

  MlcpStepResult step(lcp::MixedDLCP& problem) const {
    return detail::sweep(problem, detail::OffDiagonalTarget{}, [this](std::size_t i, float x, float k) {
      const float omega = get_factor.get_factor(i);
      return (1.0f - omega) * x + omega * k;
    });
  }
};

}  // namespace lin_eq_solver::sor

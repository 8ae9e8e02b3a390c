#pragma once

#include "linear_equation_solver/carried_sums.hpp"
#include "linear_equation_solver/lcp.hpp"
#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver::gauss_seidel {

/// Projected Gauss–Seidel sweeps of one problem, one after another, each giving the bits of
/// `GaussSeidel::step`: a sweep also forms the first rows' sums of the next, so that the
/// next need not add them afresh before its first row (see `detail::CarriedRowSums`).
/// Between its steps the problem's A and x change only through it.
class GaussSeidelSweeps {
public:
  explicit GaussSeidelSweeps(lcp::MixedDLCP& problem) : problem_(problem) {}

  /// GaussSeidel::step(problem).
  MlcpStepResult step();

private:
  lcp::MixedDLCP& problem_;
  detail::CarriedSums carried_;
};

}  // namespace lin_eq_solver::gauss_seidel

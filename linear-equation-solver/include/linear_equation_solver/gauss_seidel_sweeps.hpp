#pragma once

#include <span>

#include "linear_equation_solver/carried_sums.hpp"
#include "linear_equation_solver/lcp.hpp"
#include "linear_equation_solver/step.hpp"

namespace lin_eq_solver::gauss_seidel {

/// Projected Gauss–Seidel sweeps of one problem, one after another, each giving the bits of
/// `GaussSeidel::step`: a sweep also forms the first rows' sums of the next, so that the
/// next need not add them afresh before its first row (see `detail::CarriedRowSums`), and
/// the rows' reciprocals 1/A_ii are formed once for all the sweeps.
/// Between its steps the problem's A and x change only through it.
class GaussSeidelSweeps {
public:
  /// Checks the problem as a step does (`detail::check_problem`) and `reciprocals` against
  /// its rows ("Matrix index out of bounds."), then fills `reciprocals` with 1/A_ii; the
  /// sweeps read them there.
  GaussSeidelSweeps(lcp::MixedDLCP& problem, std::span<float> reciprocals);

  /// GaussSeidel::step(problem).
  MlcpStepResult step();

private:
  lcp::MixedDLCP& problem_;
  const float* reciprocals_;
  detail::CarriedSums carried_;
};

}  // namespace lin_eq_solver::gauss_seidel

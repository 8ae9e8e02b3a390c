#include "linear_equation_solver/gauss_seidel.hpp"

#include <cmath>

#include "linear_equation_solver/mlcp_sweep.hpp"
#include "linear_equation_solver/row_sum.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace lin_eq_solver::gauss_seidel {

MlcpStepResult GaussSeidel::step(lcp::MixedDLCP& problem) const {
  return detail::sweep(problem, detail::FullRowTarget{}, [](std::size_t, float, float k) { return k; });
}

namespace {

/// The rows of one unprojected sweep, with `kLong` = sums.long_columns().
template <bool kLong, class Sums>
[[gnu::always_inline]] inline LinearStepResult linear_sweep_rows(LinearEquations& problem, Sums& sums) {
  // A copy of the views, kept in registers through the row loop (see `sweep_rows`).
  const LinearEquations p = problem;
  const auto n = static_cast<std::size_t>(p.a.rows());
  LinearStepResult result{0.0f, 0.0f, true};
  const float* const a = p.a.data();
  const std::ptrdiff_t diagonal_step = p.a.outerStride() + 1;
  float previous = 0.0f;
  // Row i from its sum s.
  const auto row = [&](std::size_t i, const float* diagonal, float s) __attribute__((always_inline)) {
    const float old = p.x[i];
    p.x[i] = (*diagonal * old - p.b[i] - s) / *diagonal;
    previous = p.x[i];
    const float d = p.x[i] - old;
    result.sum_sq += d * d;
    // The residual is never NaN, so fmax(residual, |d|) is this comparison, which skips a NaN d.
    if (result.residual < std::abs(d)) result.residual = std::abs(d);
    result.converged = result.converged && std::abs(d) <= p.tolerance[i];
    return true;
  };
  detail::walk_rows<kLong>(sums, n, a, diagonal_step, p.x.data(), previous, row);
  return result;
}

/// One unprojected sweep with the given row sums (RowSums<4> or RowSums<8>: the same bits).
template <class Sums>
[[gnu::always_inline]] inline LinearStepResult linear_sweep(LinearEquations& problem) {
  Sums sums(problem.a, problem.x.data(), 0);
  if (sums.long_columns()) return linear_sweep_rows<true>(problem, sums);
  return linear_sweep_rows<false>(problem, sums);
}

TARVEN_TARGET_AVX2 LinearStepResult wide_linear_sweep(LinearEquations& problem) {
  return linear_sweep<detail::RowSums<8>>(problem);
}

}  // namespace

LinearStepResult GaussSeidel::step(LinearEquations& problem) const {
  const auto n = static_cast<std::size_t>(problem.a.rows());
  if (static_cast<std::size_t>(problem.a.cols()) != n || problem.b.size() < n || problem.x.size() < n ||
      problem.tolerance.size() < n) {
    tarven_utils::fault("Matrix index out of bounds.");
  }
  if (tarven_utils::has_wide_vectors()) return wide_linear_sweep(problem);
  return linear_sweep<detail::RowSums<4>>(problem);
}

}  // namespace lin_eq_solver::gauss_seidel

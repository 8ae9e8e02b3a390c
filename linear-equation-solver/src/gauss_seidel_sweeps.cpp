#include "linear_equation_solver/gauss_seidel_sweeps.hpp"

#include <cstddef>

#include "linear_equation_solver/carried_row_sums.hpp"
#include "linear_equation_solver/mlcp_sweep.hpp"
#include "linear_equation_solver/row_sum.hpp"
#include "tarven_utils/fault.hpp"
#include "tarven_utils/wide_vectors.hpp"

namespace lin_eq_solver::gauss_seidel {

namespace {

/// One Gauss–Seidel sweep `Width` rows to a packet, carrying the first packet's sums
/// when the matrix has that many rows (a smaller one is swept afresh).
template <std::size_t Width>
[[gnu::always_inline]] inline MlcpStepResult carried_sweep(lcp::MixedDLCP& p, const float* reciprocals,
                                                           detail::CarriedSums& carried) {
  const auto keep = [](std::size_t, float, float k) { return k; };
  const detail::ReciprocalRowTarget target{reciprocals};
  if (static_cast<std::size_t>(p.a.rows()) < Width) return detail::sweep_with<detail::RowSums<Width>>(p, target, keep);
  detail::check_problem(p);
  detail::CarriedRowSums<Width> sums(p.a, p.x.data(), carried);
  const MlcpStepResult result = detail::sweep_rows<true>(p, sums, target, keep);
  if (result.status != StepStatus::NonFinite) sums.finish();
  return result;
}

/// `carried_sweep` eight rows to a packet, compiled for AVX2 and flattened (see `wide_sweep`).
[[gnu::flatten]] TARVEN_TARGET_AVX2 MlcpStepResult wide_carried_sweep(lcp::MixedDLCP& p, const float* reciprocals,
                                                                      detail::CarriedSums& carried) {
  return carried_sweep<8>(p, reciprocals, carried);
}

}  // namespace

GaussSeidelSweeps::GaussSeidelSweeps(lcp::MixedDLCP& problem, std::span<float> reciprocals)
    : problem_(problem), reciprocals_(reciprocals.data()) {
  detail::check_problem(problem);
  const Eigen::Index n = problem.a.rows();
  if (reciprocals.size() < static_cast<std::size_t>(n)) tarven_utils::fault("Matrix index out of bounds.");
  for (Eigen::Index i = 0; i < n; ++i) reciprocals[static_cast<std::size_t>(i)] = 1.0f / problem.a(i, i);
}

MlcpStepResult GaussSeidelSweeps::step() {
  if (tarven_utils::has_wide_vectors()) return wide_carried_sweep(problem_, reciprocals_, carried_);
  return carried_sweep<4>(problem_, reciprocals_, carried_);
}

}  // namespace lin_eq_solver::gauss_seidel

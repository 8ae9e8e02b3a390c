#include "linear_equation_solver/gauss_seidel_sweeps.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>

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
[[gnu::always_inline]] inline MlcpStepResult carried_sweep(lcp::MixedDLCP& p, const SweptRow* packed,
                                                           detail::CarriedSums& carried) {
  const auto keep = [](std::size_t, float, float k) { return k; };
  const PackedRows rows{packed};
  const PackedRowTarget target{packed};
  if (static_cast<std::size_t>(p.a.rows()) < Width) {
    detail::RowSums<Width> sums(p.a, p.x.data(), PackedRowTarget::kSkip);
    return detail::sweep_rows<false>(p, sums, rows, target, keep);
  }
  detail::CarriedRowSums<Width> sums(p.a, p.x.data(), carried);
  const MlcpStepResult result = detail::sweep_rows<true>(p, sums, rows, target, keep);
  if (result.status != StepStatus::NonFinite) sums.finish();
  return result;
}

/// `carried_sweep` eight rows to a packet, compiled for AVX2 and flattened (see `wide_sweep`).
[[gnu::flatten]] TARVEN_TARGET_AVX2 MlcpStepResult wide_carried_sweep(lcp::MixedDLCP& p, const SweptRow* packed,
                                                                      detail::CarriedSums& carried) {
  return carried_sweep<8>(p, packed, carried);
}

}  // namespace

GaussSeidelSweeps::GaussSeidelSweeps(lcp::MixedDLCP& problem, std::span<SweptRow> rows)
    : problem_(problem), rows_(rows.data()) {
  detail::check_problem(problem);
  const auto n = static_cast<std::size_t>(problem.a.rows());
  if (rows.size() < n) tarven_utils::fault("Matrix index out of bounds.");
  const lcp::FrictionBounds& bounds = problem.bounds;
  for (std::size_t i = 0; i < n; ++i) {
    const lcp::TangentFriction& friction = bounds.friction[i];
    // The normal row as the sweeps' bound reads it: an index into x, in the record's width.
    if (friction.present != 0 &&
        (friction.normal_row >= problem.x.size() || friction.normal_row > std::numeric_limits<std::uint32_t>::max()))
      lcp::detail::index_out_of_bounds();
    const auto a_ii = problem.a(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i));
    rows[i] = {problem.b[i],
               1.0f / a_ii,
               problem.tolerance[i],
               bounds.lower[i],
               bounds.upper[i],
               friction.mu,
               friction.present != 0 ? 1u : 0u,
               static_cast<std::uint32_t>(friction.normal_row)};
  }
}

MlcpStepResult GaussSeidelSweeps::step() {
  if (tarven_utils::has_wide_vectors()) return wide_carried_sweep(problem_, rows_, carried_);
  return carried_sweep<4>(problem_, rows_, carried_);
}

}  // namespace lin_eq_solver::gauss_seidel

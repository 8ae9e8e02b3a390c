#pragma once

// One-sweep iteration steps over dense problems, and what a step reports.

#include <cstdint>

#include <Eigen/Core>

namespace lin_eq_solver {

/// A dense column-major matrix, borrowed, with a column stride.
using MatrixView = Eigen::Map<const Eigen::MatrixXf, 0, Eigen::OuterStride<>>;

/// Read view of a whole owned matrix.
inline MatrixView view(const Eigen::MatrixXf& m) {
  return MatrixView(m.data(), m.rows(), m.cols(), Eigen::OuterStride<>(m.rows()));
}

/// Four bytes wide, so that a result is whole words with no padding byte, handed back in
/// registers without being put together in memory.
enum class StepStatus : std::uint32_t { NotConverged = 0, Converged = 1, NonFinite = 2 };

/// What a sweep over a mixed LCP reports: the largest |x_new − x_old|, Σ (x_new − x_old)²
/// and the status.
struct MlcpStepResult {
  float residual = 0.0f;
  float sum_sq = 0.0f;
  StepStatus status = StepStatus::Converged;
};

/// What a sweep over a linear system reports.
struct LinearStepResult {
  float residual = 0.0f;
  float sum_sq = 0.0f;
  bool converged = true;
};

/// A step kind: one operation that sweeps the problem once, updating its x in place.
template <class S, class P>
concept Step = requires(const S& s, P& problem) { s.step(problem); };

}  // namespace lin_eq_solver

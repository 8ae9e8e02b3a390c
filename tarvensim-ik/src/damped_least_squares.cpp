#include "tarvensim_ik/damped_least_squares.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <Eigen/Cholesky>

#include "solve_support.hpp"
#include "tarvensim_ik/model.hpp"

namespace tarvensim_ik::damped_least_squares {

namespace {

constexpr float kAcceptRatio = 0.75f;
constexpr float kRejectRatio = 0.25f;
constexpr float kMinDamping = 1e-7f;
constexpr float kMaxDamping = 1e4f;

/// W = diag(w_o, w_o, w_o, w_p, w_p, w_p).
utils::Vector6 weights_of(const utils::IkTarget& target, const DlsConfig& config) {
  const float w_o = target.has_orientation ? config.orientation_weight : 0.0f;
  utils::Vector6 w;
  w << w_o, w_o, w_o, config.position_weight, config.position_weight, config.position_weight;
  return w;
}

/// Δ = (ĴᵀĴ + λ²I)⁻¹·Ĵᵀê by Cholesky factorisation; none when the factorisation fails.
/// A chain with more DOFs than error rows has a rank-deficient ĴᵀĴ, which in 32-bit
/// floats loses a small λ² to rounding and stops factorising; there the same Δ is
/// taken as Ĵᵀ·(ĴĴᵀ + λ²I)⁻¹·ê, whose 6 × 6 matrix stays definite away from singular
/// configurations.
std::optional<Eigen::VectorXf> damped_step(const utils::EndPointJacobian& jacobian, const utils::Vector6& error,
                                           float lambda) {
  const float damping = lambda * lambda;
  if (jacobian.cols() > 6) {
    utils::Matrix6 normal = jacobian * jacobian.transpose();
    normal.diagonal().array() += damping;
    const Eigen::LLT<utils::Matrix6> factor(normal);
    // Eigen's factorisation lets NaN through: only non-finite values make the matrix indefinite.
    if (factor.info() != Eigen::Success || !normal.allFinite()) return std::nullopt;
    return Eigen::VectorXf(jacobian.transpose() * factor.solve(error));
  }
  Eigen::MatrixXf normal = jacobian.transpose() * jacobian;
  normal.diagonal().array() += damping;
  const Eigen::LLT<Eigen::MatrixXf> factor(normal);
  if (factor.info() != Eigen::Success || !normal.allFinite()) return std::nullopt;
  return Eigen::VectorXf(factor.solve(jacobian.transpose() * error));
}

enum class Verdict { Accept, AcceptAndRelax, Reject };

/// The trust-region test of adaptive damping on F = ½|ê|² before and after the step.
Verdict judge(float f_before, float f_after, const Eigen::VectorXf& delta, const Eigen::VectorXf& g, float lambda) {
  // Predicted reduction ½·Σ Δ_j·(λ²·Δ_j + g_j).
  float predicted = 0.0f;
  for (Eigen::Index j = 0; j < delta.size(); ++j) predicted += delta[j] * (lambda * lambda * delta[j] + g[j]);
  predicted *= 0.5f;
  if (!(predicted > 0.0f)) return f_after < f_before ? Verdict::Accept : Verdict::Reject;
  const float ratio = (f_before - f_after) / predicted;
  if (ratio > kAcceptRatio) return Verdict::AcceptAndRelax;
  if (ratio < kRejectRatio) return Verdict::Reject;
  return Verdict::Accept;
}

}  // namespace

utils::IkResult damped_least_squares_ik(const tarvensim_hl::model::chain::LinkChainRef& chain,
                                        std::span<const float> dof_pos, const utils::PluckerTransform& base,
                                        const utils::IkTarget& target, const DlsConfig& config, utils::Pools& pools) {
  using tarven_utils::mem::object::ObjectPools;
  const model::SolveFrames frames = model::solve_frames(chain, base);
  const utils::Vector6 weights = weights_of(target, config);
  const auto weighted_error = [&](const utils::Pose& end_link) -> utils::Vector6 {
    return weights.cwiseProduct(compute_target_error(target, end_link, frames.end_effector_offset));
  };

  auto q = solve_support::start_positions(chain.chain, dof_pos, pools);
  solve_support::Evaluated current = solve_support::evaluate(chain, *q, frames, pools);
  utils::Vector6 error = weighted_error(current.end_link);
  float residual = error.norm();

  auto best = ObjectPools::take_sized<std::vector<float>>(pools, q->size());
  std::ranges::copy(*q, best->begin());
  float best_residual = residual;
  auto trial = ObjectPools::take_sized<std::vector<float>>(pools, q->size());

  float lambda = config.damping;
  const float step = config.adaptive_damping ? 1.0f : config.step_size;
  const std::uint64_t budget = 3 * config.max_iter;
  std::uint64_t accepted = 0;
  std::uint64_t evaluations = 0;

  const auto done = [&] { return !(residual > config.tolerance) || evaluations >= budget; };
  while (accepted < config.max_iter && !done()) {
    const Eigen::Vector3f point = model::end_effector_point(current.end_link, frames.end_effector_offset);
    for (;;) {
      const utils::EndPointJacobian jacobian =
          weights.asDiagonal() *
          utils::compute_endlink_jacobian(chain.viewer.scene(), chain.chain, *current.kinematics.jacobian, point);
      const Eigen::VectorXf g = jacobian.transpose() * error;
      const std::optional<Eigen::VectorXf> solved = damped_step(jacobian, error, lambda);
      if (!solved) return {std::move(best), accepted, best_residual};
      const Eigen::VectorXf& delta = *solved;

      const std::size_t count = std::min({q->size(), trial->size(), static_cast<std::size_t>(delta.size())});
      for (std::size_t j = 0; j < count; ++j) (*trial)[j] = (*q)[j] + step * delta[static_cast<Eigen::Index>(j)];
      utils::ik_limit_dof_pos(chain.viewer.scene(), chain.chain, *trial);
      solve_support::Evaluated candidate = solve_support::evaluate(chain, *trial, frames, pools);
      const utils::Vector6 candidate_error = weighted_error(candidate.end_link);
      ++evaluations;

      Verdict verdict = Verdict::Accept;
      if (config.adaptive_damping) {
        verdict = judge(0.5f * error.squaredNorm(), 0.5f * candidate_error.squaredNorm(), delta, g, lambda);
      }
      if (verdict == Verdict::Reject) {
        lambda = std::min(2.0f * lambda, kMaxDamping);
        if (done()) return {std::move(best), accepted, best_residual};
        continue;
      }
      if (verdict == Verdict::AcceptAndRelax) lambda = std::max(lambda / 3.0f, kMinDamping);
      std::swap(*q, *trial);
      current = std::move(candidate);
      error = candidate_error;
      residual = error.norm();
      if (residual < best_residual) {
        std::ranges::copy(*q, best->begin());
        best_residual = residual;
      }
      ++accepted;
      break;
    }
  }
  return {std::move(best), accepted, best_residual};
}

}  // namespace tarvensim_ik::damped_least_squares

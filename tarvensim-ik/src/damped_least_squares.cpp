#include "tarvensim_ik/damped_least_squares.hpp"

#include <algorithm>
#include <cmath>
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

/// The matrices of the damped steps, taken from the thread's pools: resizing to the
/// sizes of the previous solve keeps their storage, so warm solves do not allocate.
struct DlsScratch {
  /// Ĵ = W·J.
  utils::EndPointJacobian jacobian;
  /// g = Ĵᵀê.
  Eigen::VectorXf gradient;
  Eigen::VectorXf delta;
  /// ĴᵀĴ + λ²I, factorised in place.
  Eigen::MatrixXf normal;
  void reset() {}
};

/// Δ = (ĴᵀĴ + λ²I)⁻¹·Ĵᵀê by Cholesky factorisation into `scratch.delta`; false when
/// the factorisation fails. A chain with more DOFs than error rows has a
/// rank-deficient ĴᵀĴ, which in 32-bit floats loses a small λ² to rounding and stops
/// factorising; there the same Δ is taken as Ĵᵀ·(ĴĴᵀ + λ²I)⁻¹·ê, whose 6 × 6 matrix
/// stays definite away from singular configurations.
bool damped_step(DlsScratch& scratch, const utils::Vector6& error, float lambda) {
  const float damping = lambda * lambda;
  const utils::EndPointJacobian& jacobian = scratch.jacobian;
  if (jacobian.cols() > 6) {
    utils::Matrix6 normal;
    normal.noalias() = jacobian * jacobian.transpose();
    normal.diagonal().array() += damping;
    // Eigen's factorisation lets NaN through: only non-finite values make the matrix indefinite.
    if (!normal.allFinite()) return false;
    const Eigen::LLT<utils::Matrix6> factor(normal);
    if (factor.info() != Eigen::Success) return false;
    const utils::Vector6 y = factor.solve(error);
    scratch.delta.noalias() = jacobian.transpose() * y;
    return true;
  }
  scratch.normal.noalias() = jacobian.transpose() * jacobian;
  scratch.normal.diagonal().array() += damping;
  if (!scratch.normal.allFinite()) return false;
  const Eigen::LLT<Eigen::Ref<Eigen::MatrixXf>> factor(scratch.normal);
  if (factor.info() != Eigen::Success) return false;
  scratch.delta = factor.solve(scratch.gradient);
  return true;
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
                                        const utils::IkTarget& target, const DlsConfig& config, utils::Pools& pools,
                                        const StopCheck& stop) {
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
  auto scratch = ObjectPools::take<DlsScratch>(pools);
  std::uint64_t accepted = 0;
  std::uint64_t evaluations = 0;

  const auto done = [&] { return !(residual > config.tolerance) || evaluations >= budget; };
  while (accepted < config.max_iter && !done()) {
    const Eigen::Vector3f point = model::end_effector_point(current.end_link, frames.end_effector_offset);
    for (;;) {
      if (stop_requested(stop)) return {std::move(best), accepted, best_residual};
      utils::compute_endlink_jacobian_into(chain.chain, *current.kinematics.jacobian, point, scratch->jacobian);
      scratch->jacobian = weights.asDiagonal() * scratch->jacobian;  // row scaling, entry by entry
      scratch->gradient.noalias() = scratch->jacobian.transpose() * error;
      if (!damped_step(*scratch, error, lambda)) return {std::move(best), accepted, best_residual};
      const Eigen::VectorXf& delta = scratch->delta;
      const Eigen::VectorXf& g = scratch->gradient;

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
        // At the ceiling λ stays, so the next trial would repeat this one exactly.
        if (lambda == kMaxDamping) return {std::move(best), accepted, best_residual};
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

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
  /// d = trial − q, the step a trial takes once the limits have cut it.
  Eigen::VectorXf taken;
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

/// The step a trial takes, d = trial − q, beside the damped step s·Δ it was made from.
struct Proposal {
  /// Whether the joint limits cut any position of q + s·Δ.
  bool clamped = false;
  /// Whether a position stayed where it was although Δ moves it: a joint on its limit
  /// that the step pushes against.
  bool pinned = false;
};

/// trial = q + s·Δ clamped to the joint limits.
Proposal propose(const tarvensim_hl::model::chain::LinkChainRef& chain, std::span<const float> q,
                 std::span<float> trial, const Eigen::VectorXf& delta, float step) {
  const std::size_t count = std::min({q.size(), trial.size(), static_cast<std::size_t>(delta.size())});
  for (std::size_t j = 0; j < count; ++j) trial[j] = q[j] + step * delta[static_cast<Eigen::Index>(j)];
  utils::ik_limit_dof_pos(chain.viewer.scene(), chain.chain, trial);
  Proposal proposal;
  for (std::size_t j = 0; j < count; ++j) {
    if (trial[j] == q[j] + step * delta[static_cast<Eigen::Index>(j)]) continue;
    proposal.clamped = true;
    proposal.pinned = proposal.pinned || trial[j] == q[j];
  }
  return proposal;
}

/// Zeroes the columns of Ĵ of the pinned positions (those the clamp kept at q_j
/// although Δ_j ≠ 0), so that the next damped step moves only the free joints:
/// their column's Δ_j is then 0 and the other joints take over its share of the step.
void free_pinned_columns(utils::EndPointJacobian& jacobian, std::span<const float> q, std::span<const float> trial,
                         const Eigen::VectorXf& delta) {
  const Eigen::Index count = std::min({jacobian.cols(), delta.size(), static_cast<Eigen::Index>(q.size())});
  for (Eigen::Index j = 0; j < count; ++j) {
    const auto at = static_cast<std::size_t>(j);
    if (delta[j] != 0.0f && trial[at] == q[at]) jacobian.col(j).setZero();
  }
}

/// The reduction of F = ½|ê|² that the linear model predicts for the step d taken.
/// For the unclamped damped step d = Δ, where (ĴᵀĴ + λ²I)·Δ = g, it is
/// ½·Σ Δ_j·(λ²·Δ_j + g_j); for a step the limits cut it is gᵀd − ½|Ĵd|², which judges
/// the configuration actually tried rather than the one the limits refused.
float predicted_reduction(DlsScratch& scratch, std::span<const float> q, std::span<const float> trial, bool clamped,
                          float lambda) {
  const Eigen::VectorXf& delta = scratch.delta;
  const Eigen::VectorXf& g = scratch.gradient;
  float predicted = 0.0f;
  if (!clamped) {
    for (Eigen::Index j = 0; j < delta.size(); ++j) predicted += delta[j] * (lambda * lambda * delta[j] + g[j]);
    return 0.5f * predicted;
  }
  Eigen::VectorXf& taken = scratch.taken;
  taken.setZero(delta.size());
  const Eigen::Index count = std::min(delta.size(), static_cast<Eigen::Index>(q.size()));
  for (Eigen::Index j = 0; j < count; ++j) {
    taken[j] = trial[static_cast<std::size_t>(j)] - q[static_cast<std::size_t>(j)];
  }
  return g.dot(taken) - 0.5f * (scratch.jacobian * taken).squaredNorm();
}

/// The trust-region test of adaptive damping on F = ½|ê|² before and after the step.
Verdict judge(float f_before, float f_after, float predicted) {
  if (!(predicted > 0.0f)) return f_after < f_before ? Verdict::Accept : Verdict::Reject;
  const float ratio = (f_before - f_after) / predicted;
  if (ratio > kAcceptRatio) return Verdict::AcceptAndRelax;
  if (ratio < kRejectRatio) return Verdict::Reject;
  return Verdict::Accept;
}

/// Why a damped system that would not factorise ends the solve.
utils::IkStopReason unfactorisable(const DlsScratch& scratch, const utils::Vector6& error) {
  const bool finite = scratch.jacobian.allFinite() && error.allFinite();
  return finite ? utils::IkStopReason::Stalled : utils::IkStopReason::NotFinite;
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

  const auto ended = [&](utils::IkStopReason reason) -> utils::IkResult {
    return {std::move(best), accepted, best_residual, reason};
  };
  // The reason once the loop test fails: the residual is within the tolerance (or
  // not a number), or the budget of steps or trials is spent.
  const auto reason_now = [&] {
    return utils::reason_at(residual, config.tolerance, utils::IkStopReason::IterationLimit);
  };
  // Stalled on the best positions: at a joint limit when one of them sits on a bound.
  const auto stalled_reason = [&] {
    return utils::on_joint_limit(chain.viewer.scene(), chain.chain, *best) ? utils::IkStopReason::AtJointLimit
                                                                           : utils::IkStopReason::Stalled;
  };
  const auto done = [&] { return !(residual > config.tolerance) || evaluations >= budget; };
  while (accepted < config.max_iter && !done()) {
    const Eigen::Vector3f point = model::end_effector_point(current.end_link, frames.end_effector_offset);
    for (;;) {
      if (stop_requested(stop)) return ended(utils::IkStopReason::Interrupted);
      utils::compute_endlink_jacobian_into(chain.chain, *current.kinematics.jacobian, point, scratch->jacobian);
      scratch->jacobian = weights.asDiagonal() * scratch->jacobian;  // row scaling, entry by entry
      scratch->gradient.noalias() = scratch->jacobian.transpose() * error;
      if (!damped_step(*scratch, error, lambda)) return ended(unfactorisable(*scratch, error));
      // With adaptive damping a joint on its limit takes no part of the step: the step is
      // solved again for the others (a fixed step is taken as it comes).
      Proposal proposal = propose(chain, *q, *trial, scratch->delta, step);
      if (config.adaptive_damping && proposal.pinned) {
        free_pinned_columns(scratch->jacobian, *q, *trial, scratch->delta);
        scratch->gradient.noalias() = scratch->jacobian.transpose() * error;
        if (!damped_step(*scratch, error, lambda)) return ended(unfactorisable(*scratch, error));
        proposal = propose(chain, *q, *trial, scratch->delta, step);
      }
      solve_support::Evaluated candidate = solve_support::evaluate(chain, *trial, frames, pools);
      const utils::Vector6 candidate_error = weighted_error(candidate.end_link);
      ++evaluations;

      Verdict verdict = Verdict::Accept;
      if (config.adaptive_damping) {
        const float predicted = predicted_reduction(*scratch, *q, *trial, proposal.clamped, lambda);
        verdict = judge(0.5f * error.squaredNorm(), 0.5f * candidate_error.squaredNorm(), predicted);
      }
      if (verdict == Verdict::Reject) {
        // At the ceiling λ stays, so the next trial would repeat this one exactly.
        if (lambda == kMaxDamping) return ended(stalled_reason());
        lambda = std::min(2.0f * lambda, kMaxDamping);
        if (done()) return ended(reason_now());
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
  return ended(reason_now());
}

}  // namespace tarvensim_ik::damped_least_squares

#include "tarvensim_ik/gauss_newton.hpp"

#include <algorithm>

#include <Eigen/SVD>

#include "solve_support.hpp"
#include "tarvensim_ik/model.hpp"

namespace tarvensim_ik::gauss_newton {

namespace {

/// The matrices of the steps, taken from the thread's pools: a decomposition of the
/// size of the previous solve keeps its storage, so warm solves do not allocate.
struct GaussNewtonScratch {
  utils::EndPointJacobian jacobian;
  Eigen::JacobiSVD<utils::EndPointJacobian> svd;
  Eigen::VectorXf delta;
  void reset() {}
};

/// Δ = J⁺·e = Σ_k (u_kᵀe / σ_k)·v_k over the singular values σ_k above the threshold.
void pseudo_inverse_step(GaussNewtonScratch& scratch, const utils::Vector6& error) {
  scratch.svd.compute(scratch.jacobian, Eigen::ComputeThinU | Eigen::ComputeThinV);
  scratch.delta.setZero(scratch.jacobian.cols());
  const auto& sigma = scratch.svd.singularValues();
  for (Eigen::Index k = 0; k < sigma.size(); ++k) {
    if (!(sigma[k] > kSingularValueThreshold)) continue;
    scratch.delta += (scratch.svd.matrixU().col(k).dot(error) / sigma[k]) * scratch.svd.matrixV().col(k);
  }
}

}  // namespace

utils::IkResult gauss_newton_ik(const tarvensim_hl::model::chain::LinkChainRef& chain, std::span<const float> dof_pos,
                                const utils::PluckerTransform& base, const utils::IkTarget& target,
                                const GaussNewtonConfig& config, utils::Pools& pools, const StopCheck& stop) {
  const model::SolveFrames frames = model::solve_frames(chain, base);
  auto q = solve_support::start_positions(chain.chain, dof_pos, pools);
  solve_support::Evaluated current = solve_support::evaluate(chain, *q, frames, pools);
  utils::Vector6 error = compute_target_error(target, current.end_link, frames.end_effector_offset);

  auto scratch = tarven_utils::mem::object::ObjectPools::take<GaussNewtonScratch>(pools);
  std::uint64_t iterations = 0;
  float residual = 0.0f;
  utils::IkStopReason reason = utils::IkStopReason::Converged;
  for (;;) {
    residual = error.norm();
    if (!(residual > config.tolerance)) {
      reason = utils::reason_at(residual, config.tolerance, utils::IkStopReason::Converged);
      break;
    }
    if (iterations >= config.max_iter) {
      reason = utils::IkStopReason::IterationLimit;
      break;
    }
    if (stop_requested(stop)) {
      reason = utils::IkStopReason::Interrupted;
      break;
    }
    const Eigen::Vector3f point = model::end_effector_point(current.end_link, frames.end_effector_offset);
    utils::compute_endlink_jacobian_into(chain.chain, *current.kinematics.jacobian, point, scratch->jacobian);
    if (!target.has_orientation) scratch->jacobian.topRows<3>().setZero();
    pseudo_inverse_step(*scratch, error);
    const Eigen::VectorXf& delta = scratch->delta;
    const std::size_t count = std::min(q->size(), static_cast<std::size_t>(delta.size()));
    for (std::size_t j = 0; j < count; ++j) (*q)[j] += config.step_size * delta[static_cast<Eigen::Index>(j)];
    utils::ik_limit_dof_pos(chain.viewer.scene(), chain.chain, *q);
    current = solve_support::evaluate(chain, *q, frames, pools);
    error = compute_target_error(target, current.end_link, frames.end_effector_offset);
    ++iterations;
  }
  return {std::move(q), iterations, residual, reason};
}

}  // namespace tarvensim_ik::gauss_newton

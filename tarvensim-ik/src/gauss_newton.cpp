#include "tarvensim_ik/gauss_newton.hpp"

#include <algorithm>

#include <Eigen/SVD>

#include "solve_support.hpp"
#include "tarvensim_ik/model.hpp"

namespace tarvensim_ik::gauss_newton {

namespace {

/// Δ = J⁺·e = Σ_k (u_kᵀe / σ_k)·v_k over the singular values σ_k above the threshold.
Eigen::VectorXf pseudo_inverse_step(const utils::EndPointJacobian& jacobian, const utils::Vector6& error) {
  const Eigen::JacobiSVD<Eigen::MatrixXf> svd(jacobian, Eigen::ComputeThinU | Eigen::ComputeThinV);
  Eigen::VectorXf delta = Eigen::VectorXf::Zero(jacobian.cols());
  const Eigen::VectorXf& sigma = svd.singularValues();
  for (Eigen::Index k = 0; k < sigma.size(); ++k) {
    if (!(sigma[k] > kSingularValueThreshold)) continue;
    delta += (svd.matrixU().col(k).dot(error) / sigma[k]) * svd.matrixV().col(k);
  }
  return delta;
}

}  // namespace

utils::IkResult gauss_newton_ik(const tarvensim_hl::model::chain::LinkChainRef& chain, std::span<const float> dof_pos,
                                const utils::PluckerTransform& base, const utils::IkTarget& target,
                                const GaussNewtonConfig& config, utils::Pools& pools) {
  const model::SolveFrames frames = model::solve_frames(chain, base);
  auto q = solve_support::start_positions(chain.chain, dof_pos, pools);
  solve_support::Evaluated current = solve_support::evaluate(chain, *q, frames, pools);
  utils::Vector6 error = compute_target_error(target, current.end_link, frames.end_effector_offset);

  std::uint64_t iterations = 0;
  float residual = 0.0f;
  for (;;) {
    residual = error.norm();
    if (!(residual > config.tolerance) || iterations >= config.max_iter) break;
    const Eigen::Vector3f point = model::end_effector_point(current.end_link, frames.end_effector_offset);
    utils::EndPointJacobian jacobian =
        utils::compute_endlink_jacobian(chain.viewer.scene(), chain.chain, *current.kinematics.jacobian, point);
    if (!target.has_orientation) jacobian.topRows<3>().setZero();
    const Eigen::VectorXf delta = pseudo_inverse_step(jacobian, error);
    const std::size_t count = std::min(q->size(), static_cast<std::size_t>(delta.size()));
    for (std::size_t j = 0; j < count; ++j) (*q)[j] += config.step_size * delta[static_cast<Eigen::Index>(j)];
    utils::ik_limit_dof_pos(chain.viewer.scene(), chain.chain, *q);
    current = solve_support::evaluate(chain, *q, frames, pools);
    error = compute_target_error(target, current.end_link, frames.end_effector_offset);
    ++iterations;
  }
  return {std::move(q), iterations, residual};
}

}  // namespace tarvensim_ik::gauss_newton

#include "tarvensim_osc/solver.hpp"

#include <cmath>

#include <Eigen/Geometry>

#include "tarven_utils/fault.hpp"
#include "tarvensim_ik/model.hpp"

namespace tarvensim_osc::solver {

namespace {

Eigen::VectorXf vector_of(std::span<const float> values) {
  return Eigen::Map<const Eigen::VectorXf>(values.data(), static_cast<Eigen::Index>(values.size()));
}

}  // namespace

OscSolver::OscSolver(const OscSettings& settings) : settings_(settings) {
  const auto& kp = settings.kp;
  stiffness_ << kp[3], kp[4], kp[5], kp[0], kp[1], kp[2];
  for (int i = 0; i < 6; ++i) damping_[i] = 2.0f * settings.damping_ratio * std::sqrt(stiffness_[i]);
}

OscSolution OscSolver::solve(const tarvensim_hl::model::chain::LinkChainRef& chain,
                             const Eigen::Vector3f& target_position, const Eigen::Matrix3f& target_rotation,
                             std::span<const float> nullspace_target,
                             const tarvensim_core::data::InstanceState& world) const {
  const tarvensim_hl::model::Pose pose = chain.get_end_effector_pose(world);
  const utils::Jacobian jacobian = chain.get_end_effector_jac(world);
  const Eigen::VectorXf velocities = chain.get_joint_vel(world);
  if (jacobian.cols() != velocities.size()) tarven_utils::fault("Gemv: dimensions mismatch.");
  const utils::Vector6 task_velocity = jacobian * velocities;

  const Eigen::Vector3f position_error = target_position - pose.position;
  const Eigen::Vector3f rotation_error = utils::orientation_error(target_rotation, pose.rotation.toRotationMatrix());

  const Eigen::MatrixXf inertia = tarvensim_ik::model::chain_inertia_matrix(chain, world);
  const Eigen::VectorXf bias = tarvensim_ik::model::chain_bias_force(chain, world);

  utils::Vector6 error;
  error << rotation_error, position_error;
  // Desired task accelerations [r; f].
  const utils::Vector6 acceleration = stiffness_.cwiseProduct(error) - damping_.cwiseProduct(task_velocity);

  Eigen::VectorXf task_torques;
  Eigen::MatrixXf nullspace;
  if (!settings_.control_ori) {
    const utils::LinearJacobian linear = jacobian.bottomRows<3>();
    utils::PositionMatrices matrices = utils::opspace_matrices_position(inertia, linear);
    task_torques = linear.transpose() * (matrices.lambda * acceleration.tail<3>());
    nullspace = std::move(matrices.nullspace);
  } else if (settings_.uncouple_pos_ori) {
    utils::UncoupledMatrices matrices = utils::opspace_matrices_uncoupled(inertia, jacobian);
    utils::Vector6 wrench;
    wrench << matrices.lambda_rot * acceleration.head<3>(), matrices.lambda_pos * acceleration.tail<3>();
    task_torques = jacobian.transpose() * wrench;
    nullspace = std::move(matrices.nullspace);
  } else {
    utils::CoupledMatrices matrices = utils::opspace_matrices_coupled(inertia, jacobian);
    task_torques = jacobian.transpose() * (matrices.lambda * acceleration);
    nullspace = std::move(matrices.nullspace);
  }

  const Eigen::VectorXf posture = utils::nullspace_torques(inertia, nullspace, vector_of(nullspace_target),
                                                           chain.get_joint_pos(world), velocities,
                                                           settings_.nullspace_kp);
  if (task_torques.size() != bias.size() || task_torques.size() != posture.size()) {
    tarven_utils::fault("Matrix addition/subtraction dimensions mismatch.");
  }
  return {task_torques + bias + posture, position_error.norm(), rotation_error.norm()};
}

OscSolution OscSolver::solve_axisangle(const tarvensim_hl::model::chain::LinkChainRef& chain,
                                       const Eigen::Vector3f& target_position,
                                       const Eigen::Vector3f& target_axis_angle,
                                       std::span<const float> nullspace_target,
                                       const tarvensim_core::data::InstanceState& world) const {
  const float angle = target_axis_angle.norm();
  const Eigen::Matrix3f rotation = angle == 0.0f
                                       ? Eigen::Matrix3f::Identity()
                                       : Eigen::AngleAxisf(angle, target_axis_angle / angle).toRotationMatrix();
  return solve(chain, target_position, rotation, nullspace_target, world);
}

}  // namespace tarvensim_osc::solver

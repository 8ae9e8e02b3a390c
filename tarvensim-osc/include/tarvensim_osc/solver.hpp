#pragma once

// Operational-space control of a link chain: task-space PD accelerations mapped
// through the end-effector inertia to a wrench, the wrench to joint torques, plus
// the bias forces and a posture law in the dynamically consistent null space.

#include <array>
#include <span>

#include <Eigen/Core>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_hl/model/chain/link_chain_ref.hpp"
#include "tarvensim_osc/utils.hpp"

namespace tarvensim_osc::solver {

struct OscSettings {
  /// Stiffness in the order x, y, z, rx, ry, rz.
  std::array<float, 6> kp{150.0f, 150.0f, 150.0f, 150.0f, 150.0f, 150.0f};
  float damping_ratio = 1.0f;
  float nullspace_kp = 10.0f;
  /// False: the end-effector position alone is the task (the orientation is free).
  bool control_ori = true;
  /// True: separate rotational and translational end-effector inertias.
  bool uncouple_pos_ori = true;
};

struct OscSolution {
  /// One per chain DOF, in chain order.
  Eigen::VectorXf torques;
  float position_error = 0.0f;
  float orientation_error = 0.0f;
};

class OscSolver {
public:
  /// Nothing is validated: a negative stiffness gives a NaN damping gain.
  explicit OscSolver(const OscSettings& settings);

  const OscSettings& settings() const { return settings_; }

  /// Torques for one world, read as its last step or forward kinematics left it:
  ///   τ = Jᵀ·w + b + Nᵀ·M·(k_n·(q* − q) − 2√k_n·q̇),
  /// w = [Λ_rot·r; Λ_pos·f] (uncoupled) or Λ·[r; f] (coupled), with
  /// r = kp_rot∘e_o − kd_rot∘ω and f = kp_pos∘e_p − kd_pos∘v, [ω; v] = J·q̇.
  OscSolution solve(const tarvensim_hl::model::chain::LinkChainRef& chain, const Eigen::Vector3f& target_position,
                    const Eigen::Matrix3f& target_rotation, std::span<const float> nullspace_target,
                    const tarvensim_core::data::InstanceState& world) const;

  /// As `solve`, the target orientation given as axis·angle (the identity for a zero vector).
  OscSolution solve_axisangle(const tarvensim_hl::model::chain::LinkChainRef& chain,
                              const Eigen::Vector3f& target_position, const Eigen::Vector3f& target_axis_angle,
                              std::span<const float> nullspace_target,
                              const tarvensim_core::data::InstanceState& world) const;

private:
  OscSettings settings_;
  /// Rotational first (rx, ry, rz, x, y, z), as the Jacobian rows.
  utils::Vector6 stiffness_;
  /// kd_i = 2·damping_ratio·√kp_i.
  utils::Vector6 damping_;
};

}  // namespace tarvensim_osc::solver

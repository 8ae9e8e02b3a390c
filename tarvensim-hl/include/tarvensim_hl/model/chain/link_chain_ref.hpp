#pragma once

#include <array>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_hl/model/chain/link_chain.hpp"
#include "tarvensim_hl/model/scene_tree_viewer.hpp"

namespace tarvensim_hl::model::chain {

/// A chain read against one world's state. Borrowed.
struct LinkChainRef {
  const SceneTreeViewer& viewer;
  const LinkChain& chain;

  /// `positions` gathered at the chain's DOF position indices.
  std::vector<float> get_dof_pos(std::span<const float> positions) const;
  /// The chain's DOF positions (velocities) from the world's `DofKinematics`.
  Eigen::VectorXf get_joint_pos(const tarvensim_core::data::InstanceState& state) const;
  Eigen::VectorXf get_joint_vel(const tarvensim_core::data::InstanceState& state) const;
  /// World pose of the end link (the link view's quaternion signs).
  Pose get_end_link_pose(const tarvensim_core::data::InstanceState& state) const;
  /// End link pose composed with the end-effector offset.
  Pose get_end_effector_pose(const tarvensim_core::data::InstanceState& state) const;
  /// World transform of the base link's parent; the identity for a root base link.
  PluckerTransform get_base_link_transform(const tarvensim_core::data::InstanceState& state) const;
  /// Jacobian of `point`, given in the end link's frame.
  Jacobian get_end_point_jac(const tarvensim_core::data::InstanceState& state, const Eigen::Vector3f& point) const;
  /// Jacobian of the end-effector origin.
  Jacobian get_end_effector_jac(const tarvensim_core::data::InstanceState& state) const;
  /// The end link's velocity (angular, linear of its origin); the offset does not enter.
  std::array<float, 6> get_end_effector_vel(const tarvensim_core::data::InstanceState& state) const;
};

}  // namespace tarvensim_hl::model::chain

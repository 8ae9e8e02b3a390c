#pragma once

// The frames every solve works in: the physical frame the chain hangs from and
// the end-effector frame in the end link's physical body.

#include <Eigen/Core>

#include "tarvensim_core/data/instance_state.hpp"

#include "tarvensim_hl/model/chain/link_chain_ref.hpp"
#include "tarvensim_ik/utils.hpp"

namespace tarvensim_ik::model {

struct SolveFrames {
  /// E: the end-effector frame in the physical body carrying the end link.
  utils::Pose end_effector_offset;
  /// The world frame of the physical body carrying the base link's parent.
  utils::PluckerTransform base;
};

/// E = (named end link in its carrying body) · (the chain's end-effector offset),
/// each the identity when absent; `base` (the base link's parent as a named link)
/// with that parent's offset from its carrying body undone.
SolveFrames solve_frames(const tarvensim_hl::model::chain::LinkChainRef& chain, const utils::PluckerTransform& base);

/// L, the pose of the last chain link; faults with "Empty chain" without links.
utils::Pose end_link_pose(const utils::IkForwardKinematicsResult& kinematics);

/// F.position = L.t + L.q·E.t, the point the Jacobians are taken at.
Eigen::Vector3f end_effector_point(const utils::Pose& end_link, const utils::Pose& end_effector_offset);

/// The chain's rows and columns of the world's stored joint-space inertia matrix:
/// entry (i, j) = block[(d_i − s) + (d_j − s)·m] of the block of the articulation
/// holding the chain's first physical link (first DOF s, m DOFs), d the chain's
/// velocity DOFs. A DOF outside the block faults with "Matrix index out of bounds.";
/// a world without stored inertia faults with "Type not found: ...".
Eigen::MatrixXf chain_inertia_matrix(const tarvensim_hl::model::chain::LinkChainRef& chain,
                                     const tarvensim_core::data::InstanceState& world);

/// The world's stored joint-space bias force at the chain's velocity DOFs.
Eigen::VectorXf chain_bias_force(const tarvensim_hl::model::chain::LinkChainRef& chain,
                                 const tarvensim_core::data::InstanceState& world);

}  // namespace tarvensim_ik::model

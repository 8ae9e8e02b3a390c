#pragma once

// Kinematics of a link chain for the inverse-kinematics solvers: forward
// kinematics on a private copy of the chain's positions, the end-point Jacobian,
// pose errors and joint-limit clamping. Nothing here reads or writes a world.
//
// Conventions: 6-vectors hold the angular part first and the linear part last, in
// world coordinates. A link frame is the engine's `PluckerTransform` from the
// world to the link (E = Rᵀ, r = the link origin in the world).

#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_hl/model/chain/link_chain.hpp"
#include "tarvensim_hl/model/pose.hpp"
#include "tarvensim_ik/stop_reason.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_ik::utils {

using tarvensim_hl::model::Pose;
using velkora_math::spatial::transform::PluckerTransform;
using Vector6 = Eigen::Matrix<float, 6, 1>;
using Matrix6 = Eigen::Matrix<float, 6, 6>;
/// 6 × n, column-major, one column per chain velocity DOF; rows 0–2 angular.
using EndPointJacobian = Eigen::Matrix<float, 6, Eigen::Dynamic>;
template <class T>
using Pooled = tarven_utils::mem::object::Guard<T>;
using Pools = tarven_utils::mem::object::ObjectPoolsCell;

struct IkForwardKinematicsResult {
  /// World frame of each physical chain link, base first.
  Pooled<std::vector<PluckerTransform>> transforms;
  /// Six floats per chain velocity DOF: its world motion axis about the world origin.
  Pooled<std::vector<float>> jacobian;
};

struct IkResult {
  Pooled<std::vector<float>> dof_pos;
  std::uint64_t iterations = 0;
  float residual = 0.0f;
  IkStopReason stop_reason = IkStopReason::Converged;
};

struct IkTarget {
  /// Without an orientation only the position is sought.
  bool has_orientation = true;
  Eigen::Quaternionf orientation = Eigen::Quaternionf::Identity();
  Eigen::Vector3f position = Eigen::Vector3f::Zero();
};

/// World frames and the chain Jacobian at the chain positions `dof_pos`, the first
/// physical link hanging from `base`. Per link: X = X_J(q)·X_T (joint motion after
/// the fixed parent-relative frame), X_world = X·X_parent; per DOF axis (ω, v) in
/// the link frame: ω_w = R·ω, v_O = R·v + p × ω_w.
IkForwardKinematicsResult ik_forward_kinematics(const tarvensim_core::model::scene::LowPhyScene& scene,
                                                const tarvensim_hl::model::chain::LinkChain& chain,
                                                std::span<const float> dof_pos, const PluckerTransform& base,
                                                Pools& pools);

/// The chain Jacobian moved to the world point p: angular rows unchanged, linear
/// rows v_O + ω × p.
EndPointJacobian compute_endlink_jacobian(const tarvensim_core::model::scene::LowPhyScene& scene,
                                          const tarvensim_hl::model::chain::LinkChain& chain,
                                          std::span<const float> jacobian, const Eigen::Vector3f& point);

/// As `compute_endlink_jacobian`, into `out` (resized, which keeps its storage for an equal size).
void compute_endlink_jacobian_into(const tarvensim_hl::model::chain::LinkChain& chain, std::span<const float> jacobian,
                                   const Eigen::Vector3f& point, EndPointJacobian& out);

/// The shortest rotation carrying orientation b onto a, as an axis-angle vector:
/// d = q_a·q_b⁻¹ with its vector part v folded to d_w ≥ 0, then v/|v|·2·atan2(|v|, |d_w|).
Eigen::Vector3f rotation_error(const Eigen::Quaternionf& a, const Eigen::Quaternionf& b);

/// [rotation error of a relative to b; a.position − b.position].
Vector6 compute_error(const Pose& a, const Pose& b);

/// Error of the end-effector frame F = L·E relative to the target: [rotation error
/// of the target orientation relative to F (zero without one); target − F.position].
Vector6 compute_target_error(const IkTarget& target, const Pose& end_link_pose, const Pose& end_effector_offset);

/// Clamps, in place, the first position value of every limited joint of the chain
/// into its [lower, upper].
void ik_limit_dof_pos(const tarvensim_core::model::scene::LowPhyScene& scene,
                      const tarvensim_hl::model::chain::LinkChain& chain, std::span<float> dof_pos);

/// Whether the first position value of some limited joint of the chain equals one of
/// its bounds, where `ik_limit_dof_pos` leaves a value it cut.
bool on_joint_limit(const tarvensim_core::model::scene::LowPhyScene& scene,
                    const tarvensim_hl::model::chain::LinkChain& chain, std::span<const float> dof_pos);

/// A link frame as a pose (rotation matrix R = Eᵀ to a quaternion, the origin).
Pose pose_of(const PluckerTransform& frame);

}  // namespace tarvensim_ik::utils

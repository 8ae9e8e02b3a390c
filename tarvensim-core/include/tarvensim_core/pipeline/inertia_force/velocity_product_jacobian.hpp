#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/articulation/articulation.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "tarvensim_core/pipeline/inertia_force/inverse_dynamics.hpp"

namespace tarvensim_core::pipeline::inertia_force {

/// The velocity products c_v(q̇) of one articulation at the step's pose (inverse dynamics at
/// q̈ = 0 with the world at rest and no external force) and their Jacobian D = ∂c_v/∂q̇.
///
/// Column k of D is the passes' derivative along e_k, one linear pass over the subtree of k's
/// link j, with v_i and v_J,i those of q̇ and δv_J = S_k at j alone:
///   δv_i = X_i·δv_p + δv_J,i,   δa_i = X_i·δa_p + δv_i × v_J,i + v_i × δv_J,i,
///   δf_i = I_i·δa_i + δv_i ×* (I_i·v_i) + v_i ×* (I_i·δv_i),
///   δf_p += X_iᵀ·δf_i,   D(·, k) = δτ_i = S_iᵀ·δf_i.
/// c_v is quadratic in q̇, so this is the central difference (c_v(q̇ + ε·e_k) − c_v(q̇ − ε·e_k))/2ε
/// exactly, without the difference's cancellation. Outside the subtree δv_i and δa_i are
/// zero: above j each ancestor p takes only δf_p = X_cᵀ·δf_c from its child c towards j, and
/// every other row of the column is zero. The subtree is found by parents (its links need not
/// be consecutive).
class VelocityProductJacobian {
public:
  /// `links` are the step's link kinematics (a copy is taken whose velocities are
  /// rewritten).
  VelocityProductJacobian(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                          const data::kinematics::LinkKinematics& links,
                          tarven_utils::mem::object::ObjectPoolsCell& pools);

  /// c_v(`dof_vel`) into the articulation's entries of `c_v` (sized to the scene's degrees of
  /// freedom), and D, the articulation's m × m block, into `d`.
  void evaluate(const model::articulation::Articulation& a, std::span<const float> dof_vel, std::vector<float>& c_v,
                Eigen::MatrixXd& d);

private:
  /// c_v(`dof_vel`) into `c_v`, with the link velocities of q̇ and the momenta I_i·v_i kept.
  void products(const model::articulation::Articulation& a, std::span<const float> dof_vel,
                std::vector<float>& c_v);
  /// One past the last descendant of each of the articulation's links.
  void index_subtrees();
  /// Column `column` of `d`: the derivative along the joint velocity `joint_direction` of
  /// link j's joint, whose other rows `d` holds as zero.
  void derivative_along(const model::articulation::Articulation& a, std::uint64_t j,
                        const MotionVector& joint_direction, Eigen::Index column, Eigen::MatrixXd& d);

  const model::scene::LowPhyScene& scene_;
  const model::link::LinkInertias& inertias_;
  data::kinematics::LinkKinematics links_;
  /// The articulation's links.
  std::uint64_t first_ = 0, end_ = 0;
  tarven_utils::mem::object::Guard<std::vector<float>> zero_acc_;
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> no_forces_;
  tarven_utils::mem::object::Guard<std::vector<MotionVector>> accelerations_;
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> forces_;
  /// I_i·v_i of q̇'s velocities.
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> momenta_;
  /// δv_i, δa_i and δf_i of the derivative, by link.
  tarven_utils::mem::object::Guard<std::vector<MotionVector>> velocity_changes_;
  tarven_utils::mem::object::Guard<std::vector<MotionVector>> acceleration_changes_;
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> force_changes_;
  /// One past the last descendant of each of the articulation's links, by index from first_.
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> subtree_ends_;
  /// For each of the articulation's links (by index from first_), the last link j whose
  /// subtree it was found in: link i lies in j's subtree when its parent's entry is j.
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> subtree_marks_;
};

}  // namespace tarvensim_core::pipeline::inertia_force

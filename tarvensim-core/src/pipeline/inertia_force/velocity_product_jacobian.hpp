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
/// c_v is quadratic in q̇, so the central difference
///   D·e_k = (c_v(q̇ + ε·e_k) − c_v(q̇ − ε·e_k)) / 2ε
/// is exact up to rounding. A change of q̇_k changes the velocities, a_i and f_i of the
/// subtree of k's link alone, and beyond it the f_i and τ of that link's ancestors, so each
/// difference propagates velocities and runs the forward and backward passes over that
/// subtree, then the backward pass at each ancestor from c_v(q̇)'s forces of its other
/// children; every other link keeps its values from c_v(q̇). D has the bits of whole passes
/// for every q̇ ± ε·e_k. Where the articulation's links are not in depth-first order (a
/// subtree's links not consecutive), the backward pass runs over the whole articulation.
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
  /// c_v(`dof_vel`) into `c_v`, every value the differences start from kept, and the
  /// articulation's entries of `plus_` and `minus_` set to it.
  void products_kept(const model::articulation::Articulation& a, std::span<const float> dof_vel,
                     std::vector<float>& c_v);
  /// c_v into `c_v` after the joint velocities of links [first, end) changed to those of
  /// `dof_vel`, where these links hold every descendant of the first.
  void products_after_change(std::uint64_t first, std::uint64_t end, std::span<const float> dof_vel,
                             std::vector<float>& c_v);
  /// Links [first, end) and their ancestors back to c_v(q̇)'s values, and their entries of
  /// `plus_` and `minus_` to c_v(q̇).
  void restore(std::uint64_t first, std::uint64_t end, const std::vector<float>& c_v);
  /// The children lists and whether each link's subtree is the span of links from it to
  /// its subtree's end.
  void index_subtrees();
  /// The children of link i in decreasing order.
  std::span<const std::uint64_t> children_of(std::uint64_t i) const;

  const model::scene::LowPhyScene& scene_;
  const model::link::LinkInertias& inertias_;
  data::kinematics::LinkKinematics links_;
  /// The articulation's links.
  std::uint64_t first_ = 0, end_ = 0;
  tarven_utils::mem::object::Guard<std::vector<float>> zero_acc_;
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> no_forces_;
  tarven_utils::mem::object::Guard<std::vector<MotionVector>> accelerations_;
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> forces_;
  /// c_v(q̇)'s link velocities, joint velocities, accelerations and forces f_i before the
  /// backward pass.
  tarven_utils::mem::object::Guard<std::vector<MotionVector>> base_velocities_;
  tarven_utils::mem::object::Guard<std::vector<MotionVector>> base_joint_velocities_;
  tarven_utils::mem::object::Guard<std::vector<MotionVector>> base_accelerations_;
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> own_forces_;
  /// c_v(q̇)'s forces f_i after the backward pass.
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> base_forces_;
  /// One past the last descendant of each of the articulation's links.
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> subtree_ends_;
  /// The children of the articulation's link i at children_[child_offsets_[i − first_] …
  /// child_offsets_[i − first_ + 1]), in decreasing order.
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> child_offsets_;
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> children_;
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> child_cursor_;
  bool depth_first_ = false;
  tarven_utils::mem::object::Guard<std::vector<float>> perturbed_;
  tarven_utils::mem::object::Guard<std::vector<float>> plus_;
  tarven_utils::mem::object::Guard<std::vector<float>> minus_;
};

}  // namespace tarvensim_core::pipeline::inertia_force

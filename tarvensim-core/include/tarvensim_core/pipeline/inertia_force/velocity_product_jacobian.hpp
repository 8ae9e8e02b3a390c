#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/Core>

#include "tarven_utils/mem/object/object_pools.hpp"
#include "tarven_utils/wide_vectors.hpp"
#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/articulation/articulation.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "velkora_math/spatial/spatial_inertia.hpp"
#include "velkora_math/spatial/subspace_axes.hpp"
#include "tarvensim_core/pipeline/inertia_force/inverse_dynamics.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"
#include "velkora_math/spatial/transform.hpp"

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
  /// `links` are the step's link kinematics, copied into `working_links` (kept storage, whose
  /// velocities the passes rewrite).
  VelocityProductJacobian(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                          const data::kinematics::LinkKinematics& links,
                          data::kinematics::LinkKinematics& working_links,
                          tarven_utils::mem::object::ObjectPoolsCell& pools);

  /// c_v(`dof_vel`) into the articulation's entries of `c_v` (sized to the scene's degrees of
  /// freedom), and D, the articulation's m × m block, into `d`.
  void evaluate(const model::articulation::Articulation& a, std::span<const float> dof_vel, std::vector<float>& c_v,
                Eigen::MatrixXd& d);

private:
  using MotionPackets = velkora_math::spatial::spatial_vec::SpatialPackets<velkora_math::spatial::spatial_vec::Motion>;
  using ForcePackets = velkora_math::spatial::spatial_vec::SpatialPackets<velkora_math::spatial::spatial_vec::Force>;

  /// What the derivative reads of one of the articulation's links, checked and in packets
  /// once for all directions.
  struct LinkTerms {
    velkora_math::spatial::transform::TransformPackets transform;
    velkora_math::spatial::transform::TransposedTransform transposed;
    /// v_i, v_J,i and I_i·v_i of q̇.
    MotionPackets velocity, joint_velocity;
    ForcePackets momentum;
    /// I_i in packets, read once for all directions.
    velkora_math::spatial::spatial_inertia::RigidBodyInertiaPackets inertia;
    /// The parent, 0 for the world.
    std::uint64_t parent;
    /// The joint's first row of the articulation's block and its axes S_i.
    Eigen::Index first_row;
    velkora_math::spatial::subspace_axes::SubspaceAxesView axes;
    bool is_virtual;
  };

  /// c_v(`dof_vel`) into `c_v`, and each link's `LinkTerms`.
  void products(const model::articulation::Articulation& a, std::span<const float> dof_vel,
                std::vector<float>& c_v);
  /// One past the last descendant of each of the articulation's links.
  void index_subtrees();
  /// Every column of `d` (zero on entry), a direction of each joint in turn. Compiled twice,
  /// for the baseline and for AVX2, whose three-operand forms need fewer moves for the same
  /// operations (no fused multiply-add: the same bits).
  [[gnu::always_inline]] inline void columns(Eigen::MatrixXd& d);
  void columns_baseline(Eigen::MatrixXd& d);
  TARVEN_TARGET_AVX2 void columns_wide(Eigen::MatrixXd& d);
  /// Column `column` of `d`: the derivative along the joint velocity `joint_direction` of
  /// link j's joint, whose other rows `d` holds as zero.
  [[gnu::always_inline]] inline void derivative_along(std::uint64_t j, const MotionPackets& joint_direction,
                                                      Eigen::Index column, Eigen::MatrixXd& d);
  /// δτ_i = S_iᵀ·δf_i into `column` of `d`.
  [[gnu::always_inline]] inline void joint_forces(const LinkTerms& link, const ForcePackets& force,
                                                  Eigen::Index column, Eigen::MatrixXd& d) const;

  const model::scene::LowPhyScene& scene_;
  const model::link::LinkInertias& inertias_;
  data::kinematics::LinkKinematics& links_;
  /// The articulation's links.
  std::uint64_t first_ = 0, end_ = 0;
  tarven_utils::mem::object::Guard<std::vector<float>> zero_acc_;
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> no_forces_;
  tarven_utils::mem::object::Guard<std::vector<MotionVector>> accelerations_;
  tarven_utils::mem::object::Guard<std::vector<ForceVector>> forces_;
  /// By index from first_: each link's terms, and δv_i, δa_i and δf_i of the derivative.
  tarven_utils::mem::object::Guard<std::vector<LinkTerms>> terms_;
  tarven_utils::mem::object::Guard<std::vector<MotionPackets>> velocity_changes_;
  tarven_utils::mem::object::Guard<std::vector<MotionPackets>> acceleration_changes_;
  tarven_utils::mem::object::Guard<std::vector<ForcePackets>> force_changes_;
  /// One past the last descendant of each of the articulation's links, by index from first_.
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> subtree_ends_;
  /// For each of the articulation's links (by index from first_), the last link j whose
  /// subtree it was found in: link i lies in j's subtree when its parent's entry is j.
  tarven_utils::mem::object::Guard<std::vector<std::uint64_t>> subtree_marks_;
};

}  // namespace tarvensim_core::pipeline::inertia_force

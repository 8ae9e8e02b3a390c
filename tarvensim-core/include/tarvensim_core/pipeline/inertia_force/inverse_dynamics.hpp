#pragma once

#include <span>
#include <vector>

#include "tarvensim_core/data/kinematics/link_kinematics.hpp"
#include "tarvensim_core/model/articulation/articulation.hpp"
#include "tarvensim_core/model/link/link_inertias.hpp"
#include "tarvensim_core/model/scene/low_phy_scene.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"

namespace tarvensim_core::pipeline::inertia_force {

using MotionVector = velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Motion>;
using ForceVector = velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Force>;

/// What inverse dynamics reads.
struct InverseDynamicsInput {
  /// q̈, one per degree of freedom.
  std::span<const float> dof_acc;
  /// X_i, v_i and v_J,i of every link.
  const data::kinematics::LinkKinematics& link_kinematics;
  /// f_ext,i, one per link, in link coordinates.
  std::span<const ForceVector> external_forces;
  /// a₀, the acceleration of the world link (gravity enters as a₀ = (0; −g)).
  MotionVector base_acceleration;
};

/// What inverse dynamics writes; each vector is resized (new entries zero).
struct InverseDynamicsScratch {
  /// τ, one per degree of freedom.
  std::vector<float>& joint_forces;
  /// a_i, one per link.
  std::vector<MotionVector>& link_accelerations;
  /// f_i, one per link.
  std::vector<ForceVector>& link_forces;
};

/// Recursive Newton–Euler (Featherstone, RBDA §5.3): τ = M q̈ + c, where c holds
/// the velocity-product terms, the effect of a₀ and minus the effect of the
/// external forces (armature not included). Resizes the scratch vectors (τ to
/// the degree-of-freedom count, the others to the link count), sets a_0 = a₀ and
/// runs `forward_pass` then `backward_pass`.
///
/// Faults before writing anything when an input holds fewer entries than the
/// scene needs; "The non-root link must have a parent" as the passes meet it.
void inverse_dynamics(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                      const InverseDynamicsInput& input, const InverseDynamicsScratch& scratch);

/// `inverse_dynamics` over the links of one articulation only: the same τ entries for its
/// degrees of freedom, since it hangs from the world link alone and no force flows into
/// that; the entries of other links and degrees of freedom keep what the scratch held
/// (zero where it grew). One articulation of a scene of many costs its own links, not
/// all of the scene's. Faults like `inverse_dynamics`, and with "Matrix slicing out of
/// bounds." when the articulation's links lie outside the scene's.
void articulation_inverse_dynamics(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                                   const InverseDynamicsInput& input, const InverseDynamicsScratch& scratch,
                                   const model::articulation::Articulation& articulation);

/// For links i = 1 … n−1 in increasing order (p = parent, S and q̈ of its joint;
/// a_0 is the entry already in `link_accelerations[0]`):
///   a_i = X_i a_p + S q̈ + v_i × v_J,i
///   f_i = I_i a_i + v_i ×* (I_i v_i) − f_ext,i,   or 0 for a virtual link
///         (its external force is ignored as well).
void forward_pass(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                  const InverseDynamicsInput& input, const InverseDynamicsScratch& scratch);

/// The a_i of `forward_pass` alone, a_0 = a₀ (`accelerations` resized to the link count): the
/// links' accelerations an accelerometer reads, without the forces and the backward pass.
/// Faults like `inverse_dynamics`.
void link_accelerations(const model::scene::LowPhyScene& scene, const model::link::LinkInertias& inertias,
                        const InverseDynamicsInput& input, std::vector<MotionVector>& accelerations);

/// For links i = n−1 … 1:
///   τ[joint of i] = S_iᵀ f_i;   f_p += X_iᵀ f_i  when p ≠ world
/// (forces are not propagated into the world link).
void backward_pass(const model::scene::LowPhyScene& scene, const InverseDynamicsInput& input,
                   const InverseDynamicsScratch& scratch);

}  // namespace tarvensim_core::pipeline::inertia_force

#pragma once

#include <span>

#include "tarvensim_core/model/joint/low_joint.hpp"
#include "velkora_math/spatial/spatial_vec.hpp"
#include "velkora_math/spatial/transform.hpp"

namespace tarvensim_core::algorithm::forward_kinematics {

/// X_J = (E_J, r_J) of a joint at its position coordinates `q` (exactly its
/// block):
///   Hinge        E_J = R(q, a)ᵀ (Rodrigues), r_J = 0; the identity at q = 0 exactly
///   Slide        E_J = 1, r_J = q a
///   Spherical    E_J = R(quaternion)ᵀ, unnormalised (`calc_spherical`), r_J = 0
///   Translation  E_J = 1, r_J = (q₀, q₁, q₂)
velkora_math::spatial::transform::PluckerTransform joint_transform(const model::joint::LowJoint& joint,
                                                                   std::span<const float> q);

/// v_J = S q̇ of a joint at its velocities `qd` (exactly its block):
///   Hinge (q̇ a; 0)   Slide (0; q̇ a)   Spherical (ω; 0)   Translation (0; q̇)
velkora_math::spatial::spatial_vec::SpatialVector<velkora_math::spatial::spatial_vec::Motion> joint_velocity(
    const model::joint::LowJoint& joint, std::span<const float> qd);

}  // namespace tarvensim_core::algorithm::forward_kinematics

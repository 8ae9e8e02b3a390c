#pragma once

// The joint-space quantities of a joint actuator.

#include <array>
#include <cstdint>
#include <span>

#include "tarven_utils/index_check.hpp"
#include "tarvensim_actuator/low/model/low_actuator.hpp"
#include "tarvensim_core/model/joint/low_joint.hpp"

namespace tarvensim_actuator::builtin::targets::joint {

/// Degrees of freedom an actuator acts on: 1 for hinge and slide, else 3.
inline std::uint64_t actuated_dof_count(const tarvensim_core::model::joint::LowJoint& joint) {
  return joint.vel_count();
}

/// `actuator_length` of a translation or spherical joint (0 for the one-DOF kinds,
/// which `actuator_length` takes inline).
float multi_dof_actuator_length(const tarvensim_core::model::joint::LowJoint& joint, std::span<const float> dof_pos,
                                const std::array<float, 3>& gear);

/// Actuator length l = g · q: g₀ · q for hinge and slide, the three components for a
/// translation, and for a spherical joint g · the rotation vector of its quaternion
/// (x, y, z, w), taken with w ≥ 0. Positions outside `dof_pos` fault. Inline for
/// the one-DOF joints, read for every actuator of a step.
inline float actuator_length(const tarvensim_core::model::joint::LowJoint& joint, std::span<const float> dof_pos,
                             const std::array<float, 3>& gear) {
  using tarvensim_core::model::joint::LowJointKind;
  if (joint.kind != LowJointKind::Hinge && joint.kind != LowJointKind::Slide) {
    return multi_dof_actuator_length(joint, dof_pos, gear);
  }
  return gear[0] * tarven_utils::at_checked(dof_pos, joint.dof_pos_start);
}

/// The damping coefficient of a joint actuator: the record's damping, or for a
/// dampratio actuator the ratio times the critical damping of the actuator-space
/// mass M / g₀² under the stiffness, c = sqrt(M · stiffness / g₀²) · 2 · ratio,
/// M the joint-space inertia diagonal at the cached index. Faults with the checks'
/// messages on a missing index, a zero or non-finite gear, a negative or
/// non-finite stiffness or joint mass.
float joint_damping(const low::model::LowActuator& actuator, const low::model::LowActuatorParams& params,
                    std::span<const float> inertia_matrix);

}  // namespace tarvensim_actuator::builtin::targets::joint

/*
 * Holds the two joint quantities that the explicit forces, the dampers and the constraint rows
 * share: the geared length of a joint with several degrees of freedom, and the damping
 * coefficient. Both are computed from their arguments alone and keep no state.
 */
#include "tarvensim_actuator/builtin/targets/joint/joint_actuator_math.hpp"

#include <cmath>


#include "tarven_utils/fault.hpp"
#include "tarven_utils/index_check.hpp"

namespace tarvensim_actuator::builtin::targets::joint {

using tarvensim_core::model::joint::LowJoint;
using tarvensim_core::model::joint::LowJointKind;

namespace {

float position_at(std::span<const float> dof_pos, std::uint64_t index) {
  return tarven_utils::at_checked(dof_pos, index);
}

}  // namespace

float multi_dof_actuator_length(const LowJoint& joint, std::span<const float> dof_pos,
                                const std::array<float, 3>& gear) {
  const std::uint64_t p = joint.dof_pos_start;
  switch (joint.kind) {
    // These kinds are not measured here and give 0.
    case LowJointKind::Hinge:
    case LowJointKind::Slide:
      break;
    case LowJointKind::Translation:
      return gear[0] * position_at(dof_pos, p) + gear[1] * position_at(dof_pos, p + 1) +
             gear[2] * position_at(dof_pos, p + 2);
    case LowJointKind::Spherical: {
      // The quaternion is stored as x, y, z, w.
      float x = position_at(dof_pos, p);
      float y = position_at(dof_pos, p + 1);
      float z = position_at(dof_pos, p + 2);
      float w = position_at(dof_pos, p + 3);
      // q and −q are one rotation: take the one with w ≥ 0, whose angle is at most π.
      if (w < 0.0f) {
        x = -x;
        y = -y;
        z = -z;
        w = -w;
      }
      const float s2 = x * x + y * y + z * z;
      // Without rotation the axis is undefined and the division by s would be 0 / 0. The negated
      // test also sends a NaN to this return.
      if (!(s2 > 0.0f)) return 0.0f;
      const float s = std::sqrt(s2);
      // The angle is 2 * atan2(s, w), and scale turns (x, y, z) into axis times angle. For a
      // quarter turn about z, s and w are both 0.7071, scale is 2.2214 and z * scale is 1.5708. A
      // gear of 2 on z then gives a length of 3.1416. Only the ratio of s to w matters, so a
      // quaternion slightly off unit length gives the same result.
      const float scale = 2.0f * std::atan2(s, w) / s;
      return gear[0] * x * scale + gear[1] * y * scale + gear[2] * z * scale;
    }
  }
  return 0.0f;
}

float joint_damping(const low::model::LowActuator& actuator, const low::model::LowActuatorParams& params,
                    std::span<const float> inertia_matrix) {
  // Without a ratio, params.damping is the coefficient itself; below it is read as the ratio.
  if (!actuator.dampratio) return params.damping;
  if (!actuator.mass_inertia_index) tarven_utils::fault("joint dampratio actuator must have a cached mass inertia index");
  const float g0 = params.gear[0];
  if (!std::isfinite(g0) || g0 == 0.0f) tarven_utils::fault("ratio damping requires non-zero finite gear");
  if (!std::isfinite(params.stiffness) || params.stiffness < 0.0f) {
    tarven_utils::fault("ratio damping requires non-negative finite stiffness");
  }
  const std::uint64_t index = *actuator.mass_inertia_index;
  const float mass = tarven_utils::at_checked(inertia_matrix, index);
  if (!std::isfinite(mass) || mass < 0.0f) tarven_utils::fault("ratio damping requires non-negative finite joint mass");
  // Through the gear, the joint feels a stiffness k * g0² and a damping c * g0². Setting c * g0² =
  // 2 * ratio * sqrt(m * k * g0²) and solving for c gives this line. With m = 4, k = 25, g0 = 2
  // and ratio 0.5, c is 5. A zero mass or stiffness gives 0.
  return std::sqrt(mass * params.stiffness / (g0 * g0)) * (2.0f * params.damping);
}

}  // namespace tarvensim_actuator::builtin::targets::joint

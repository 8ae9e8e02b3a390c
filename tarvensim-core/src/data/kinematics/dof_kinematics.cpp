#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

#include <algorithm>

#include <fmt/core.h>

#include "tarven_utils/fault.hpp"

namespace tarvensim_core::data::kinematics {

using model::joint::LowJointKind;

std::vector<float> DofKinematics::get_init_dof_pos(const model::joint::JointSet& joints) {
  std::vector<float> pos;
  pos.reserve(joints.num_dof_pos());
  for (const model::joint::LowJoint& joint : joints) {
    if (joint.kind == LowJointKind::Spherical) {
      pos.insert(pos.end(), {0.0f, 0.0f, 0.0f, 1.0f});  // the identity rotation (x, y, z, w)
    } else {
      pos.insert(pos.end(), joint.pos_count(), 0.0f);
    }
  }
  return pos;
}

std::vector<float> DofKinematics::get_init_dof_vel(const model::joint::JointSet& joints) {
  return std::vector<float>(joints.num_dof_vel(), 0.0f);
}

void DofKinematics::set_pos(std::uint64_t offset, std::span<const float> values) {
  if (offset > dof_pos.size() || values.size() > dof_pos.size() - offset) {
    tarven_utils::fault(
        fmt::format("dof pos {}..{} out of range ({})", offset, offset + values.size(), dof_pos.size()));
  }
  std::copy(values.begin(), values.end(), dof_pos.begin() + static_cast<std::ptrdiff_t>(offset));
}

}  // namespace tarvensim_core::data::kinematics

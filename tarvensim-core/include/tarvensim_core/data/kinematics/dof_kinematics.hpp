#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/model/joint/joint_set.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_core::data::kinematics {

/// A world's joint coordinates, in the scene's coordinate layout.
class DofKinematics final : public anyset::Storable<DofKinematics, plugin::AnyData> {
public:
  /// Initial positions: 0 per hinge and slide, (0, 0, 0, 1) per spherical joint,
  /// (0, 0, 0) per translation joint.
  static std::vector<float> get_init_dof_pos(const model::joint::JointSet& joints);
  /// One zero per degree of freedom.
  static std::vector<float> get_init_dof_vel(const model::joint::JointSet& joints);

  /// Copies `values` into `dof_pos` from `offset` on; a block that does not fit
  /// faults and writes nothing.
  void set_pos(std::uint64_t offset, std::span<const float> values);

  /// n_q positions (a spherical joint's four are a quaternion x, y, z, w).
  std::vector<float> dof_pos;
  /// n_v velocities.
  std::vector<float> dof_vel;
  /// n_v accelerations of the last step.
  std::vector<float> dof_acc;
};

}  // namespace tarvensim_core::data::kinematics

TARVEN_TYPE_NAME(tarvensim_core::data::kinematics::DofKinematics, "tarvensim_core::data::kinematics::DofKinematics");

#pragma once

#include "tarven_utils/fault.hpp"
#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/data/kinematics/dof_kinematics.hpp"

namespace tarvensim_python::elements {

/// The world's coordinates and velocities, to write.
inline tarvensim_core::data::kinematics::DofKinematics& kinematics_mut(tarvensim_core::data::InstanceState& world) {
  auto* found = world.try_get_mut<tarvensim_core::data::kinematics::DofKinematics>();
  if (found == nullptr) tarven_utils::fault("Data not found: tarvensim_core::data::kinematics::DofKinematics");
  return *found;
}

}  // namespace tarvensim_python::elements

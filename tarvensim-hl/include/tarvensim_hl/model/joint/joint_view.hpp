#pragma once

#include <string_view>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"
#include "tarvensim_hl/model/apparent/apparent_model.hpp"

namespace tarvensim_hl::model::joint {

/// The named joint `name`; faults with "Joint name: '{}' not found in the model".
const apparent::ApparentJoint& get_joint_by_name(const apparent::ApparentModel& apparent, std::string_view name);

/// A named joint of a compiled model. Borrowed.
struct JointView {
  const tarvensim_core::model::Model& model;
  const apparent::ApparentJoint& joint;

  /// Per-world armature of the joint's low-level joint; a value that is not finite
  /// and non-negative (−0 passes) changes nothing.
  void set_armature_override(tarvensim_core::data::InstanceState& state, float value) const;
  /// Per-world friction loss, with the same rule.
  void set_frictionloss_override(tarvensim_core::data::InstanceState& state, float value) const;
};

}  // namespace tarvensim_hl::model::joint

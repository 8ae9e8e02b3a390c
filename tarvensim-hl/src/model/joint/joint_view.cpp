/*
 * Finds joints by name and overrides the armature and friction loss of one joint in an instance
 * state. Both setters drop negative or non-finite values without a report, and reach the low-level
 * arrays through the joint's low-level index.
 */
#include "tarvensim_hl/model/joint/joint_view.hpp"

#include <cmath>
#include <string>

#include <fmt/core.h>

#include "index_check.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvensim_core/model/absent_index.hpp"
#include "tarvensim_core/model/constraint/joint_friction_losses.hpp"
#include "tarvensim_core/model/joint/joint_armatures.hpp"

namespace tarvensim_hl::model::joint {

namespace {

bool non_negative(float value) { return std::isfinite(value) && !(value < 0.0f); }

// A joint without a low-level counterpart gives the absent index, which the setters pass on to
// at_checked instead of testing for it themselves.
std::uint64_t low_joint_of(const apparent::ApparentJoint& joint) {
  return joint.low_joint.value_or(tarvensim_core::model::kAbsentIndex);
}

}  // namespace

// An unknown name is a fault, not an empty result. The returned reference points into `apparent`,
// which must outlive it.
const apparent::ApparentJoint& get_joint_by_name(const apparent::ApparentModel& apparent, std::string_view name) {
  const auto it = apparent.joint_names.find(std::string(name));
  if (it == apparent.joint_names.end()) {
    tarven_utils::fault(fmt::format("Joint name: '{}' not found in the model", name));
  }
  return at_checked(apparent.joints, it->second);
}

void JointView::set_armature_override(tarvensim_core::data::InstanceState& state, float value) const {
  // Zero passes. The test precedes the buffer request, so a refused value leaves the state alone.
  if (!non_negative(value)) return;
  auto& armatures = state.override_buf<tarvensim_core::model::joint::JointArmatures>(model).armatures;
  at_checked(armatures, low_joint_of(joint)) = value;
}

void JointView::set_frictionloss_override(tarvensim_core::data::InstanceState& state, float value) const {
  if (!non_negative(value)) return;
  auto& losses = state.override_buf<tarvensim_core::model::constraint::JointFrictionLosses>(model).friction_losses;
  at_checked(losses, low_joint_of(joint)) = value;
}

}  // namespace tarvensim_hl::model::joint

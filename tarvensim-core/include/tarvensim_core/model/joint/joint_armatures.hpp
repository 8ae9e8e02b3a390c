#pragma once

#include <utility>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/model/overridable_param.hpp"

namespace tarvensim_core::model::joint {

/// Armature of every joint, in joint order: added to each diagonal entry of the
/// joint's degrees of freedom in the mass matrix. A world may override it.
class JointArmatures final : public OverridableParam<JointArmatures> {
public:
  JointArmatures() = default;
  explicit JointArmatures(std::vector<float> armatures) : armatures(std::move(armatures)) {}

  std::vector<float> armatures;
};

}  // namespace tarvensim_core::model::joint

TARVEN_TYPE_NAME(tarvensim_core::model::joint::JointArmatures, "tarvensim_core::model::joint::JointArmatures");

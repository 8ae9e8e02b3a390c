#pragma once

#include <utility>
#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/model/overridable_param.hpp"

namespace tarvensim_core::model::constraint {

/// Dry-friction force bound of every joint, in joint order; a world may override it.
class JointFrictionLosses final : public OverridableParam<JointFrictionLosses> {
public:
  JointFrictionLosses() = default;
  explicit JointFrictionLosses(std::vector<float> friction_losses) : friction_losses(std::move(friction_losses)) {}

  std::vector<float> friction_losses;
};

}  // namespace tarvensim_core::model::constraint

TARVEN_TYPE_NAME(tarvensim_core::model::constraint::JointFrictionLosses,
                 "tarvensim_core::model::constraint::JointFrictionLosses");

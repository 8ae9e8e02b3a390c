/*
 * Carries the friction-loss impulse of each degree of freedom from step to step, as the warm start
 * of the rows `BuildJointFriction` pushes.
 */
#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/constraints/joint/joint_constraint_state.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_core::pipeline::constraints::joint::frictionloss {

/// One friction-loss state per degree of freedom of the scene.
class FrictionLossLambdas final : public anyset::Storable<FrictionLossLambdas, tarvensim_core::plugin::AnyData> {
public:
  // Indexed by degree of freedom, not by row: a joint without friction loss pushes no row, yet its
  // entries stay, marked inactive.
  std::vector<JointConstraintState> states;
};

}  // namespace tarvensim_core::pipeline::constraints::joint::frictionloss

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::joint::frictionloss::FrictionLossLambdas,
                 "tarvensim_core::pipeline::constraints::joint::frictionloss::FrictionLossLambdas");

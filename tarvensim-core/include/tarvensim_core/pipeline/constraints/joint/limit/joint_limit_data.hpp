/*
 * Keeps joint-limit impulses between steps as warm starts for `BuildJointPosLimitConstraints`,
 * whose solved rows find their limits again through the active flags.
 */
#pragma once

#include <vector>

#include "tarven_utils/type_name.hpp"
#include "tarvensim_core/anyset/storable.hpp"
#include "tarvensim_core/pipeline/constraints/joint/joint_constraint_state.hpp"
#include "tarvensim_core/plugin/any_data.hpp"

namespace tarvensim_core::pipeline::constraints::joint::limit {

/// One state per `DofLimit` and one per `SphericalLimit` of the scene, in order.
class JointLimitData final : public anyset::Storable<JointLimitData, tarvensim_core::plugin::AnyData> {
public:
  // Paired with the solved rows first, so flags must not change between build and solve.
  std::vector<JointConstraintState> dof_limit_states;
  // Paired after the one-DOF limits: with two of those active, the first active entry here takes
  // the third row.
  std::vector<JointConstraintState> spherical_limit_states;
};

}  // namespace tarvensim_core::pipeline::constraints::joint::limit

TARVEN_TYPE_NAME(tarvensim_core::pipeline::constraints::joint::limit::JointLimitData,
                 "tarvensim_core::pipeline::constraints::joint::limit::JointLimitData");

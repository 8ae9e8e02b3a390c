#pragma once

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_core::data {

/// A fresh world state for `model`:
///   1. GlobalTransforms(scene), LinkKinematics (identities, zero velocities),
///      DofKinematics (initial positions, zero velocities and accelerations),
///      DynamicsData (zero forces), FrictionLossLambdas (one state per degree of
///      freedom), JointLimitData (one state per limit), all states {0, inactive};
///   2. for every module in store order, the records it asks for
///      (`on_require_data_plugins`), each replacing a record of its type stored before.
/// Faults with "Data not found: ..." when the model has no `LowPhyScene`.
InstanceState build_instance_state(const model::Model& model);

struct LowDataBuilder {
  static InstanceState build(const model::Model& model) { return build_instance_state(model); }
};

}  // namespace tarvensim_core::data

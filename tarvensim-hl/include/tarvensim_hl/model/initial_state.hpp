#pragma once

// The initial configuration of a compiled model and fresh instance states.

#include <vector>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_hl::model {

/// The engine's default DOF positions (0, identity quaternions), with every hinge
/// and slide at its `ref_` and every floating base at its root link's local pose
/// (x, y, z, then the quaternion x, y, z, w). Faults "Type not found: {}" without
/// `LowPhyScene` or `ApparentModel`.
std::vector<float> compute_init_dof_pos(const tarvensim_core::model::Model& model);

/// A new instance state of `model` whose DOF positions are the initial ones.
tarvensim_core::data::InstanceState make_data(const tarvensim_core::model::Model& model);

}  // namespace tarvensim_hl::model

#pragma once

// The initial configuration of a compiled model and fresh instance states.

#include <string>
#include <vector>

#include "tarvensim_core/data/instance_state.hpp"
#include "tarvensim_core/model/model.hpp"

namespace tarvensim_hl::model {

/// The engine's default DOF positions (0, identity quaternions), with every hinge
/// and slide at its `ref_` and every floating base at its root link's local pose
/// (x, y, z, then the quaternion x, y, z, w). Faults "Type not found: {}" without
/// `LowPhyScene` or `ApparentModel`.
std::vector<float> compute_init_dof_pos(const tarvensim_core::model::Model& model);

/// A hinge or slide whose initial position lies outside its position range.
struct JointOutsideRange {
  std::string name;
  float position = 0.0f;
  float lower = 0.0f;
  float upper = 0.0f;
};

/// The hinges and slides, in joint order, whose initial position (`ref_`) lies outside
/// [lower, upper]. The start is kept there, as MuJoCo keeps it; the limit rows push
/// such a joint back once the model is stepped. Unnamed joints are named "<unnamed>".
std::vector<JointOutsideRange> joints_starting_outside_ranges(const tarvensim_core::model::Model& model);

/// "joints start outside their ranges (kept there; the limits push them in once
/// stepped): panda_joint4 at 0, range [-3.0718, -0.0698], ..." for a non-empty list.
std::string joints_outside_ranges_text(const std::vector<JointOutsideRange>& joints);

/// A new instance state of `model` whose DOF positions are the initial ones.
tarvensim_core::data::InstanceState make_data(const tarvensim_core::model::Model& model);

}  // namespace tarvensim_hl::model

#pragma once

namespace tarvensim_core::pipeline::constraints::joint {

/// Per-world state of one joint-limit or friction-loss row: the impulse solved in
/// the last step it was active (the next step's initial impulse) and whether its
/// row was pushed in the current step.
struct JointConstraintState {
  float impulse = 0.0f;
  bool active = false;
};

}  // namespace tarvensim_core::pipeline::constraints::joint

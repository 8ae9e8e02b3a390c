#pragma once

// The transfer of handed-over world states into the simulator of a spawned scene.

#include <expected>
#include <string>
#include <vector>

#include "tarvensim/tarvensim.hpp"
#include "tarvensim_core/data/instance_state.hpp"

namespace tarven_viewer::viewer::transform_sync {

/// The simulator has no model to apply states to.
struct NoPhysicsModel {
  std::string message() const { return "No physics model loaded in TarvenSim"; }
};

/// State i replaces the state of world i ("Updated Data for instance #i" at debug level);
/// a state past the last world is dropped with the warning "Tried to update instance #i
/// but only n instances exist". Then forward kinematics of every world, so that link
/// poses match the new states. Without a model nothing changes.
std::expected<void, NoPhysicsModel> apply_world_data(std::vector<tarvensim_core::data::InstanceState> states,
                                                     tarvensim::TarvenSim& sim);

}  // namespace tarven_viewer::viewer::transform_sync

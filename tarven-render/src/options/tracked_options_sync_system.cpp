/*
 * Adds a sync command to the frame when the tracked options hand one out, and otherwise leaves the
 * frame unchanged.
 */
#include "tarven_render/options/tracked_options_sync_system.hpp"

namespace tarven_render::options {

void TrackedOptionsSyncSystem::flush(framework::state::ClientStateRegistry& states, command::CommandList& frame) const {
  if (auto command = states.require_mut<command::Tracked<AppOptions>>().take_sync_command()) {
    frame.push_back(std::move(command));
  }
}

}  // namespace tarven_render::options

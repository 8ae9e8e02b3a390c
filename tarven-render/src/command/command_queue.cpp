/*
 * Takes the client's queued commands and appends them in order to the outgoing frame, behind
 * whatever is already in it.
 */
#include "tarven_render/command/command_queue.hpp"

namespace tarven_render::command {

void CommandQueueSyncSystem::flush(framework::state::ClientStateRegistry& states, CommandList& frame) const {
  CommandList queued = states.require_mut<CommandQueue>().take();
  for (std::unique_ptr<SyncCommand>& command : queued) frame.push_back(std::move(command));
}

}  // namespace tarven_render::command

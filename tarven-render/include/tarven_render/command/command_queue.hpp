#pragma once

// Commands that API calls queue directly (cameras, visibility, GUI controls); they travel
// with the next frame in call order, after the pose commands and before the captures.

#include <cstddef>
#include <memory>
#include <utility>

#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/framework/system/client_system.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::command {

/// Client state: the commands queued since the last flush.
class CommandQueue {
public:
  void push(std::unique_ptr<SyncCommand> command) { commands_.push_back(std::move(command)); }
  /// The queued commands in call order, leaving the queue empty.
  CommandList take() { return std::exchange(commands_, {}); }
  std::size_t len() const { return commands_.size(); }

private:
  CommandList commands_;
};

/// Moves every queued command, in order, to the end of the frame.
class CommandQueueSyncSystem final : public framework::system::ClientSystem {
public:
  void flush(framework::state::ClientStateRegistry& states, CommandList& frame) const override;
};

}  // namespace tarven_render::command

TARVEN_TYPE_NAME(tarven_render::command::CommandQueue, "tarven_render::command::CommandQueue");
TARVEN_TYPE_NAME(tarven_render::command::CommandQueueSyncSystem, "tarven_render::command::CommandQueueSyncSystem");

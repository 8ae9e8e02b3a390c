#pragma once

#include "tarven_render/command/sync_command.hpp"
#include "tarven_render/framework/state/client_state_registry.hpp"

namespace tarven_render::framework::system {

/// Turns the changes of client states into commands when the client flushes a frame.
class ClientSystem {
public:
  virtual ~ClientSystem() = default;
  /// Appends zero or more commands to `frame`.
  virtual void flush(state::ClientStateRegistry& states, command::CommandList& frame) const = 0;
};

}  // namespace tarven_render::framework::system

#pragma once

#include "tarven_render/framework/state/client_state_registry.hpp"

namespace tarven_render::command {

/// A queued command that first updates the client's own mirror of what it changes.
class ClientCommand {
public:
  virtual ~ClientCommand() = default;
  virtual void apply_to_client(framework::state::ClientStateRegistry& states) const = 0;
};

}  // namespace tarven_render::command

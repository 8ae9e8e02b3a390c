#pragma once

// A message from the service, built on the service thread and applied once on the
// client thread to its states while the client drains its event channel.

#include <memory>

#include "tarven_render/event_buffer/event_buffer.hpp"
#include "tarven_render/framework/state/client_state_registry.hpp"

namespace tarven_render::command {

class ServiceEvent {
public:
  virtual ~ServiceEvent() = default;
  virtual void apply(framework::state::ClientStateRegistry& states, event_buffer::EventBuffer& events) && = 0;
};

using ServiceEventBox = std::unique_ptr<ServiceEvent>;

}  // namespace tarven_render::command

#pragma once

#include "tarven_render/channel/channel.hpp"
#include "tarven_render/client/client_request.hpp"
#include "tarven_render/client/init_message.hpp"
#include "tarven_render/command/service_event.hpp"

namespace tarven_render::client {

/// The service's ends of the three channels a client creates.
struct ServiceChannels {
  channel::Receiver<ClientRequest> requests;
  channel::Sender<command::ServiceEventBox> events;
  channel::Sender<InitMessage> init;
};

/// Slots of the request channel: the client runs at most two frames ahead of the window.
inline constexpr std::size_t kRequestSlots = 2;

}  // namespace tarven_render::client

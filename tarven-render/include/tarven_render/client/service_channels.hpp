#pragma once

#include "tarven_render/client/client_request.hpp"
#include "tarven_render/client/init_message.hpp"
#include "tarven_render/command/service_event.hpp"
#include "tarven_utils/channel/channel.hpp"

namespace tarven_render::client {

/// The service's ends of the three channels a client creates.
struct ServiceChannels {
  tarven_utils::channel::Receiver<ClientRequest> requests;
  tarven_utils::channel::Sender<command::ServiceEventBox> events;
  tarven_utils::channel::Sender<InitMessage> init;
};

/// Slots of the request channel: the client runs at most two frames ahead of the window.
inline constexpr std::size_t kRequestSlots = 2;
/// Slots of the event channel, which the client drains at each sync. The service sends
/// an event only when what it reports changed, and holds a change back, merged with
/// later ones, while the channel is full.
inline constexpr std::size_t kEventSlots = 128;

}  // namespace tarven_render::client

#pragma once

// The steps of one service frame, in the order the delegate runs them.

#include "app_framework/ecs/world.hpp"
#include "tarven_render/client/service_channels.hpp"

namespace tarven_render::service {

inline constexpr std::string_view kTarget = "tarven_render::service";

/// Takes at most one request without waiting: a launch is deferred, a frame is applied
/// at once, `Exit` ends the application with code 130. A headless service (no window to close) whose client
/// is gone ends the same way once the requests still queued have been taken. True when
/// it took one.
bool take_request(const tarven_utils::channel::Receiver<client::ClientRequest>& requests, app_framework::ecs::World& world,
                  bool headless);

/// Writes the application-exit message with code 130 and switches every camera off; the
/// shell ends the application when it next looks, after a frame that draws nothing.
void request_exit(app_framework::ecs::World& world);

/// Sends the batch renderer's export buffers once, the first frame it has some.
void send_export_buffers(app_framework::ecs::World& world, const tarven_utils::channel::Sender<client::InitMessage>& init);

/// From now on sends the text of every refused batch build in place of the buffers, so
/// that a launch waiting for them fails with the cause (an observer, not a frame step).
void send_batch_build_failures(app_framework::ecs::World& world, tarven_utils::channel::Sender<client::InitMessage> init);

/// Sends the keyboard, mouse-button, mouse-ray and inspector events that changed since
/// the last sent; while the channel is full, holds a change back, merged with later ones.
void send_input_events(app_framework::ecs::World& world, const tarven_utils::channel::Sender<command::ServiceEventBox>& events);

/// Pushes the newest value of every diagnostic into the profiler's metric queue while
/// the profiler is enabled.
void forward_metrics(app_framework::ecs::World& world);

}  // namespace tarven_render::service

#include <memory>
#include <string>
#include <variant>

#include "app_framework/app/app_exit.hpp"
#include "app_framework/ecs/messages.hpp"
#include "service_frame.hpp"
#include "tarven_render/service/deferred_commands.hpp"
#include "tarven_render/service/render_delegate.hpp"

namespace tarven_render::service {

namespace af = app_framework;

void request_exit(af::ecs::World& world) {
  world.resource<af::ecs::Messages<af::app::AppExit>>().write(af::app::AppExit::error(kExitCode));
}

void take_request(const channel::Receiver<client::ClientRequest>& requests, af::ecs::World& world, bool headless) {
  std::expected<client::ClientRequest, channel::TryRecvError> request = requests.try_recv();
  if (!request) {
    // A windowed service keeps running until its window is closed.
    if (headless && request.error() == channel::TryRecvError::Disconnected) request_exit(world);
    return;
  }
  if (auto* load = std::get_if<client::ClientRequest::LoadModel>(&request->value)) {
    // Queued commands are copyable functions; the launch, which owns its reply, is shared.
    std::shared_ptr<load_model::RenderLoadModelCmd> command = std::move(load->command);
    world.resource<DeferredCommands>().queue.push(
        std::string(tarven_utils::type_name<load_model::RenderLoadModelCmd>()),
        [command](af::ecs::World& world) { return command->apply(world); });
  } else if (auto* sync = std::get_if<client::ClientRequest::Sync>(&request->value)) {
    std::move(sync->frame).apply(world);
  } else {
    request_exit(world);
  }
}

}  // namespace tarven_render::service

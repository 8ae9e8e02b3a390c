#include <memory>
#include <string>
#include <variant>

#include "app_framework/app/app_exit.hpp"
#include "app_framework/ecs/messages.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/render/camera.hpp"
#include "service_frame.hpp"
#include "tarven_render/service/deferred_commands.hpp"
#include "tarven_render/service/render_delegate.hpp"

namespace tarven_render::service {

namespace af = app_framework;

void request_exit(af::ecs::World& world) {
  world.resource<af::ecs::Messages<af::app::AppExit>>().write(af::app::AppExit::error(kExitCode));
  // The shell ends the application after this frame, whose pictures nobody reads: with
  // every camera off it draws nothing, where a batch of hundreds of worlds would take
  // longer to draw than the client waits for the end.
  for (af::ecs::Entity camera : af::ecs::query<af::ecs::Entity, af::ecs::With<af::render::Camera>>(world).entities())
    world.get_mut<af::render::Camera>(camera).value()->is_active = false;
}

bool take_request(const tarven_utils::channel::Receiver<client::ClientRequest>& requests, af::ecs::World& world, bool headless) {
  std::expected<client::ClientRequest, tarven_utils::channel::TryRecvError> request = requests.try_recv();
  if (!request) {
    // A windowed service keeps running until its window is closed.
    if (headless && request.error() == tarven_utils::channel::TryRecvError::Disconnected) request_exit(world);
    return false;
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
  return true;
}

}  // namespace tarven_render::service

/*
 * Feeds the client's init channel with one of two outcomes: the export buffers, looked for on each
 * call until they exist, or the message of a failed batch build, sent by an observer.
 */
#include <expected>

#include "app_framework/ecs/observers.hpp"
#include "batch_render/types.hpp"
#include "gpu_ext/extension.hpp"
#include "service_frame.hpp"
#include "tarven_render/service/render_delegate.hpp"

namespace tarven_render::service {

void send_export_buffers(app_framework::ecs::World& world, const tarven_utils::channel::Sender<client::InitMessage>& init) {
  const auto* data = world.get_resource<gpu_ext::ExportData>();
  if (!data) return;
  auto buffers = data->get_all_buffers();
  // ReadExportGpuBuffer marks that the buffers have been sent; while it is in the world, later
  // calls stop here.
  if (!buffers || world.contains_resource<ReadExportGpuBuffer>()) return;
  (void)init.send(client::InitMessage{std::move(*buffers)});  // a gone client drops it
  world.insert_resource(ReadExportGpuBuffer{});
}

void send_batch_build_failures(app_framework::ecs::World& world, tarven_utils::channel::Sender<client::InitMessage> init) {
  // The observer owns its sender, so this end of the channel stays open as long as the observer
  // lives.
  app_framework::ecs::add_observer<batch_render::BatchBuildFailedEvent>(
      world, [init = std::move(init)](const app_framework::ecs::Trigger<batch_render::BatchBuildFailedEvent>& trigger,
                                      app_framework::ecs::Commands&) {
        (void)init.send(client::InitMessage{std::unexpected(trigger.event.message)});  // a gone client drops it
      });
}

}  // namespace tarven_render::service

#include "gpu_ext/extension.hpp"
#include "service_frame.hpp"
#include "tarven_render/service/render_delegate.hpp"

namespace tarven_render::service {

void send_export_buffers(app_framework::ecs::World& world, const channel::Sender<client::InitMessage>& init) {
  const auto* data = world.get_resource<gpu_ext::ExportData>();
  if (!data) return;
  auto buffers = data->get_all_buffers();
  if (!buffers || world.contains_resource<ReadExportGpuBuffer>()) return;
  (void)init.send(client::InitMessage{std::move(*buffers)});  // a gone client drops it
  world.insert_resource(ReadExportGpuBuffer{});
}

}  // namespace tarven_render::service

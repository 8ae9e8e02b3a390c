/*
 * Turns the finished batch outputs into export buffers. An observer reacts to a batch world event
 * of kind 0 and queues a command; the command reads the outputs from the world, describes one
 * buffer per image and applies the build. A view count that differs from the number of outputs
 * faults before anything is built.
 */
#include <fmt/format.h>

#include "render_toolkit/render_utils/export.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::render_utils {

using namespace app_framework;

std::vector<gpu_ext::ExportBufferDesc> export_buffer_descs(const batch_render::BatchRenderOutputs& outputs) {
  std::vector<gpu_ext::ExportBufferDesc> descs;
  for (const batch_render::BatchRenderImage& image : outputs.images) {
    if (image.tiles_per_row == 0)
      tarven_utils::fault(fmt::format("A batch output of {} x {} pixels has no tiles", image.width, image.height));
    const std::uint32_t channels = batch_render::channel_count(image.product);
    // Four bytes per channel, in image order: 256 x 128 pixels with 3 channels give 393216 bytes.
    // The 64-bit first factor keeps large products from wrapping.
    descs.push_back({std::uint64_t{image.width} * image.height * channels * 4, outputs.world_count,
                     image.width / image.tiles_per_row, image.height / image.tiles_per_row, channels});
  }
  return descs;
}

void observe_batch_world_build(const ecs::Trigger<batch_render::BatchWorldEvent>& trigger, ecs::Commands& commands) {
  if (trigger.event.kind != 0) return;
  commands.push("build the export buffers", [views = trigger.event.output_count](ecs::World& world) {
    const auto& outputs = world.resource<batch_render::BatchRenderOutputs>();
    if (outputs.images.size() != views)
      tarven_utils::fault(
          fmt::format("The batch world was built with {} views but has {} outputs", views, outputs.images.size()));
    // Its error (a second request) goes to the world's error handler.
    return gpu_ext::BuildExportedBufferCmd{export_buffer_descs(outputs)}.apply(world);
  });
}

}  // namespace render_toolkit::render_utils

// The render world's half of the sync: the copies into the export buffers, and the
// report that goes back once the GPU has finished them.
#include <algorithm>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "app_framework/render/command_encoder.hpp"
#include "app_framework/render/gpu_render.hpp"
#include "batch_render/plugin.hpp"
#include "render_toolkit/render_utils/export.hpp"
#include "tarven_utils/fault.hpp"

namespace render_toolkit::render_utils {

using namespace app_framework;

void copy_to_export(ecs::World& render) {
  const auto* exports = render.get_resource<gpu_ext::GpuData>();
  auto sync = render.get_resource_mut<SyncRequest>();
  if (!exports || !sync) return;
  const auto* outputs = render.get_resource<batch_render::ComputeStorageBuffer>();
  HeldSyncItems& held = render.init_resource<HeldSyncItems>();
  // The requests held back by earlier frames go first, in the order they came.
  std::vector<SyncItem> due = std::exchange(held.items, {});
  if (sync->read().pending) std::ranges::move(std::exchange(sync->get_mut().requests, {}), std::back_inserter(due));
  std::vector<SyncItem> reported;
  for (SyncItem& item : due) {
    // An index beyond either list copies nothing; its entity is notified all the same.
    if (item.buffer_index >= exports->buffers.size() || (outputs && item.buffer_index >= outputs->buffers.size())) {
      reported.push_back(item);
      continue;
    }
    // Before it is made and first linearised the output holds no picture of the worlds:
    // the request waits for the frame that writes it.
    if (!outputs || !outputs->buffers[item.buffer_index].linearized) {
      held.items.push_back(item);
      continue;
    }
    const batch_render::BatchRenderBuffer& output = outputs->buffers[item.buffer_index];
    const std::shared_ptr<render::Buffer>& target = exports->buffers[item.buffer_index];
    if (output.buffer->size() != target->size())
      tarven_utils::fault(fmt::format("Output buffer {} holds {} bytes but its export buffer {}", item.buffer_index,
                                      output.buffer->size(), target->size()));
    render::command_encoder(render).copy_buffer_to_buffer(output.buffer, 0, target, 0, target->size());
    reported.push_back(item);
  }
  SyncRequest& request = sync->get_mut();
  request.requests = std::move(reported);
  request.pending = !request.requests.empty();
}

void render_world_sync_to_main_world(ecs::World& render) {
  auto sync = render.get_resource_mut<SyncRequest>();
  const auto* channel = render.get_resource<RenderWorldSync>();
  if (!sync || !sync->read().pending || !channel || !render.contains_resource<render::RenderContext>()) return;
  SyncRequest& request = sync->get_mut();
  request.pending = false;
  // Sent once the frame's commands, the copies among them, have finished; a failed send
  // means the main world is gone, at shutdown.
  render.resource<render::RenderContext>().on_frame_done.push_back(
      [sender = channel->sender, items = std::exchange(request.requests, {})]() mutable {
        static_cast<void>(sender.send(std::move(items)));
      });
}

void manual_poll(ecs::World& render) {
  try {
    render::render_device(render).wait_idle();
  } catch (const tarven_utils::Fault& failure) {
    tarven_utils::fault(fmt::format("Failed to poll device: {}", failure.message()));
  }
}

}  // namespace render_toolkit::render_utils

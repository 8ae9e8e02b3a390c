// The main world's half of the sync: requests, their reset each frame and the delivery
// of what the render world reports finished.
#include "app_framework/ecs/commands.hpp"
#include "app_framework/ecs/query.hpp"
#include "render_toolkit/render_utils/export.hpp"

namespace render_toolkit::render_utils {

using namespace app_framework;

void SyncRequest::request(ecs::Entity entity, std::uint64_t buffer_index) {
  requests.push_back({entity, buffer_index});
  pending = true;
  requested_at = std::chrono::steady_clock::now();
}

void reset_sync_request(ecs::World& main) {
  if (auto sync = main.get_resource_mut<SyncRequest>()) {
    SyncRequest& request = sync->get_mut();
    request.requests.clear();
    request.pending = false;
  }
  // Their observers had the frame of the notification to read the export buffers.
  for (const ecs::Entity entity : ecs::query<ecs::Entity, ecs::With<PendingCleanupEntity>>(main).entities())
    main.despawn(entity);
}

void main_world_sync_from_render_world(ecs::World& main) {
  const MainWorldSync* sync = main.get_resource<MainWorldSync>();
  if (!sync) return;
  ecs::CommandQueue queue;
  ecs::Commands commands(main, queue);
  // Empty, or disconnected once the render world is gone: nothing more arrives.
  while (auto items = sync->receiver.try_recv())
    for (const SyncItem& item : *items) {
      commands.entity(item.entity).insert(PendingCleanupEntity{});
      commands.push("trigger BufferIsReady", [entity = item.entity](ecs::World& world) -> ecs::CommandResult {
        ecs::trigger_targets(world, BufferIsReady{}, entity);
        return {};
      });
    }
  queue.apply(main);
}

}  // namespace render_toolkit::render_utils

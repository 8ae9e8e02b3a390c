#include "app_framework/render/sync.hpp"

#include "app_framework/ecs/query.hpp"

namespace app_framework::render {

void SyncToRenderWorld::on_remove(ecs::World& main, ecs::Entity entity) {
  const RenderEntity* twin = main.get<RenderEntity>(entity);
  if (!twin) return;
  main.init_resource<PendingTwinDespawns>().twins.push_back(twin->id);
  main.remove<RenderEntity>(entity);
}

void sync_render_world(ecs::World& main, ecs::World& render) {
  if (auto pending = main.remove_resource<PendingTwinDespawns>())
    for (ecs::Entity twin : pending->twins)
      if (render.is_alive(twin)) render.despawn(twin);
  for (ecs::Entity origin :
       ecs::query<ecs::Entity, ecs::With<SyncToRenderWorld>, ecs::Without<RenderEntity>>(main).entities()) {
    const ecs::Entity twin = render.spawn(MainEntity{origin});
    main.insert(origin, RenderEntity{twin});
  }
}

}  // namespace app_framework::render

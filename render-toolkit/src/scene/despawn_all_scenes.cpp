/*
 * Empties the world of scenes: it queues a despawn per scene entity and the removal of the simple
 * environment's resources, raises the clean event, then applies the queue. Observers triggered by
 * the event therefore still find the scenes and resources in place.
 */
#include "render_toolkit/scene/despawn_all_scenes.hpp"

#include "app_framework/ecs/observers.hpp"
#include "app_framework/ecs/query.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "render_toolkit/simple_env/simple_env.hpp"
#include "tarven_log/log.hpp"

namespace render_toolkit::scene {

using namespace app_framework;

ecs::CommandResult DespawnAllScenes::apply(ecs::World& world) {
  TARVEN_LOG_INFO("render_toolkit::scene", "Clear exist scenes");
  ecs::CommandQueue queue;
  ecs::Commands commands(world, queue);
  for (const ecs::Entity scene : ecs::query<ecs::Entity, ecs::With<SceneMeta>>(world).entities()) {
    // A scene nested in another one goes with its ancestor.
    commands.push("despawn", [scene](ecs::World& w) -> ecs::CommandResult {
      // If A contains B, despawning A ends B too, and B's own command then finds it dead.
      if (w.is_alive(scene)) w.despawn(scene);
      return {};
    });
  }
  commands.remove_resource<simple_env::SimpleEnvConfig>();
  commands.remove_resource<simple_env::SimpleEnvResources>();
  ecs::trigger(world, RenderWorldEvent::Clean);
  queue.apply(world);
  return {};
}

}  // namespace render_toolkit::scene

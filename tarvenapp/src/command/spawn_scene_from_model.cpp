#include "tarvenapp/command/spawn_scene_from_model.hpp"

#include <cstddef>
#include <utility>
#include <vector>

#include "app_framework/ecs/observers.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"
#include "render_toolkit/scene/despawn_all_scenes.hpp"
#include "render_toolkit/scene/scene_meta.hpp"
#include "tarven_log/log.hpp"
#include "tarven_utils/fault.hpp"
#include "tarvenapp/event/scene_spawned_event.hpp"
#include "tarvenapp/gizmos/gizmos_settings.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvensim/compiler/visuals.hpp"
#include "tarvensim/tarvensim.hpp"
#include "velkora_editor/editor/editor.hpp"

namespace tarvenapp::command {

namespace af = app_framework;

af::ecs::CommandResult SpawnSceneFromModel::apply(af::ecs::World& world) {
  if (!world.contains_resource<tarvensim::TarvenSim>())
    return std::unexpected(std::string("tarvenapp::command::SpawnSceneParams::sim"));
  if (!model) tarven_utils::fault("SpawnSceneFromModel applied twice");
  io::vsd::SceneLoadingSettings spawn = settings.value_or(io::vsd::SceneLoadingSettings{});
  if (auto cleared = render_toolkit::scene::DespawnAllScenes{}.apply(world); !cleared) return cleared;

  std::optional<std::filesystem::path> file;
  if (const auto* info = model->store().try_get<tarvensim::compiler::FileInfo>()) file = info->path;
  auto& sim = world.resource<tarvensim::TarvenSim>();
  sim.clear();
  sim.set_model(std::move(*model));
  model.reset();

  const auto* editor = world.get_resource<velkora_editor::editor::Editor>();
  event::SceneSpawnedEvent spawned;
  for (const render_toolkit::scene::SceneInstanceSpec& spec : spawn.instances) {
    const af::ecs::Entity scene =
        world.spawn(render_toolkit::scene::SceneMeta{source.value_or(""), file, std::nullopt, spec},
                    af::transform::Transform{}, af::transform::Visibility{});
    if (spec.simulate) {
      const std::size_t instance = sim.alloc_instance();
      if (editor) sim.instances.instances[instance].paused = editor->paused;
      spawned.instances.push_back(instance);
      world.insert(scene, scene::SyncSceneVisualFromPhysics{instance});
      world.insert(scene, gizmos::MultibodyGizmos{});
    }
    spawned.scenes.push_back(scene);
  }
  sim.forward_kinematics();
  TARVEN_LOG_INFO("tarvenapp::command", "WorldModel and {} instances spawned", spawned.instances.size());
  af::ecs::trigger(world, spawned);
  return {};
}

}  // namespace tarvenapp::command

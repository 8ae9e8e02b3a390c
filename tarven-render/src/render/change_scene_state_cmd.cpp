/*
 * Shows or hides scenes, either all that RenderWorld lists or a batch chosen by position in that
 * list.
 */
#include "tarven_render/render/change_scene_state_cmd.hpp"

#include "app_framework/transform/visibility.hpp"
#include "tarvenapp/render/render_world.hpp"

namespace tarven_render::render {

namespace {

namespace af = app_framework;

void set_visible(af::ecs::World& world, af::ecs::Entity scene, bool visible) {
  if (!world.is_alive(scene)) return;
  const auto mode = visible ? af::transform::Visibility::Mode::Visible : af::transform::Visibility::Mode::Hidden;
  if (auto visibility = world.get_mut<af::transform::Visibility>(scene)) {
    (*visibility)->mode = mode;
  } else {
    // A scene that has no Visibility yet gets one here, so the change is not lost.
    world.insert(scene, af::transform::Visibility{mode});
  }
}

}  // namespace

void ChangeSceneStateCmd::apply(af::ecs::World& world) && {
  // This is a copy, so the loops hold no reference into the world while set_visible inserts
  // components.
  const std::vector<af::ecs::Entity> scenes = world.resource<tarvenapp::render::RenderWorld>().scenes;
  if (const auto* all = std::get_if<All>(&change)) {
    for (const af::ecs::Entity scene : scenes) set_visible(world, scene, all->visible);
    return;
  }
  const Batch& batch = std::get<Batch>(change);
  // Positions past the end are skipped: with 3 scenes, indices 1 and 5 change only the second
  // scene.
  for (const std::size_t index : batch.indices)
    if (index < scenes.size()) set_visible(world, scenes[index], batch.visible);
}

}  // namespace tarven_render::render

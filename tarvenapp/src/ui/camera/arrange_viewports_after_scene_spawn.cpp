/*
 * Brings the viewports back in line with the scene after a spawn. All camera bindings are resolved
 * against the new scene entities first, because the result tells which viewports are still empty.
 * If the layout asks for it and no viewport shows the free camera, that camera goes into the
 * largest empty viewport, or into a new one when none is empty.
 */
#include "tarvenapp/ui/camera/arrange_viewports_after_scene_spawn.hpp"

#include <compare>
#include <optional>
#include <span>
#include <vector>

#include "app_framework/ecs/query.hpp"
#include "tarven_log/log.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/ui/camera/binding_resolution.hpp"
#include "velkora_editor/editor/viewer_commands.hpp"
#include "velkora_editor/viewport/viewport.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"
#include "velkora_editor/workspace/viewer_layout.hpp"

namespace tarvenapp::ui::camera {

namespace ecs = app_framework::ecs;
using velkora_editor::viewport::ViewportCameraBinding;
using velkora_editor::viewport::ViewportFrame;
using velkora_editor::viewport::ViewportState;

namespace {

// The camera may be an entity that no longer lives, such as one of the scene just replaced;
// readers have to check before counting the viewport as occupied.
struct ViewportShown {
  ecs::Entity viewport;
  std::optional<ecs::Entity> camera;
  /// Width × height of its frame, logical pixels; 0 without one.
  float area = 0.0f;
};

/// Re-inserts every binding that resolves, so that the sync claims its camera; returns
/// what each viewport shows afterwards.
std::vector<ViewportShown> resolve_all_bindings(ecs::World& world, std::optional<ecs::Entity> free) {
  const auto* render_world = world.get_resource<render::RenderWorld>();
  // A copy, since the world is changed below while the list is still in use; without a render
  // world it is empty.
  const std::vector<ecs::Entity> worlds = render_world ? render_world->scenes : std::vector<ecs::Entity>{};
  const SceneLookup scenes = [&](ecs::Entity entity) -> const scene::SceneVisualization* {
    return world.is_alive(entity) ? world.get<scene::SceneVisualization>(entity) : nullptr;
  };
  // Works in two passes: the query is read out completely before the second loop inserts
  // components into the same viewports.
  std::vector<ViewportShown> shown;
  for (const auto& [viewport, binding, frame] :
       ecs::query<std::tuple<ecs::Entity, ViewportCameraBinding, ecs::Maybe<ViewportFrame>>, ecs::With<ViewportState>>(world)
           .items()) {
    const float area = frame ? frame->rect.area() : 0.0f;
    shown.push_back({viewport, binding.current_camera(), area});
  }
  for (ViewportShown& each : shown) {
    // Copied, because the insert below replaces the component it is read from.
    const ViewportCameraBinding binding = *world.get<ViewportCameraBinding>(each.viewport);
    // A binding that does not resolve is left alone, and its viewport keeps the camera noted in
    // the first pass, alive or not.
    if (const std::optional<ecs::Entity> target = resolve_binding_target(binding, free, worlds, scenes)) {
      world.insert(each.viewport, with_resolved(binding, *target));
      each.camera = target;
    }
  }
  return shown;
}

/// The viewport showing no live camera with the greatest area, the first entity on ties.
std::optional<ecs::Entity> largest_empty_viewport(const ecs::World& world, const std::vector<ViewportShown>& shown) {
  const ViewportShown* best = nullptr;
  for (const ViewportShown& each : shown) {
    if (each.camera && world.is_alive(*each.camera)) continue;
    if (best == nullptr) {
      best = &each;
      continue;
    }
    // A strong order ranks any two floats, even NaN. An empty viewport of 800 × 600 (480000) beats
    // one of 640 × 480 (307200); with equal areas the lower entity wins, whatever the query's
    // order. One without a frame counts as 0 and can still win when it is the only empty one.
    const std::strong_ordering order = std::strong_order(each.area, best->area);
    if (order > 0 || (order == 0 && each.viewport < best->viewport)) best = &each;
  }
  if (best == nullptr) return std::nullopt;
  return best->viewport;
}

}  // namespace

void arrange_viewports_after_scene_spawn(ecs::World& world) {
  const std::optional<ecs::Entity> free = free_camera(world);
  // Runs whatever the layout options say; only the placing of the free camera below depends on
  // them.
  const std::vector<ViewportShown> shown = resolve_all_bindings(world, free);

  const auto* options = world.get_resource<velkora_editor::workspace::ViewerLayoutOptions>();
  auto* commands = world.contains_resource<velkora_editor::editor::ViewerCommands>()
                       ? &world.resource<velkora_editor::editor::ViewerCommands>()
                       : nullptr;
  // The layout's option byte is its one flag: show the free camera after each spawn.
  if (options == nullptr || options->bits == 0 || commands == nullptr || !free) return;
  // `free` holds a camera at this point, so a viewport without one does not match by both being
  // empty.
  for (const ViewportShown& each : shown)
    if (each.camera == free) return;

  if (const std::optional<ecs::Entity> empty = largest_empty_viewport(world, shown)) {
    world.insert(*empty, ViewportCameraBinding{ViewportCameraBinding::Direct{*free}});
    return;
  }
  // Reached when every viewport shows a live camera, or when there are no viewports at all. The
  // editor chooses the place, and a refusal is only logged, leaving the layout as it was resolved.
  const velkora_editor::workspace::ViewerLayout view =
      velkora_editor::viewport::camera(velkora_editor::viewport::Viewport::builder(), *free).into_layout();
  if (!commands->show_at(view, {velkora_editor::workspace::DockTarget::Auto{}}))
    TARVEN_LOG_WARN("tarvenapp::ui::camera", "failed to arrange a Viewport for the Free camera");
}

// Queued rather than done in the observer, because arranging needs the whole world for inserting
// components.
void on_scene_spawned(const ecs::Trigger<event::SceneSpawnedEvent>&, ecs::Commands& commands) {
  commands.push("arrange_viewports_after_scene_spawn", [](ecs::World& world) -> ecs::CommandResult {
    arrange_viewports_after_scene_spawn(world);
    return {};
  });
}

}  // namespace tarvenapp::ui::camera

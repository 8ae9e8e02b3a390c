/*
 * Gives changed viewport bindings the camera they refer to, using the shared resolution functions
 * with lookups built from this system's queries. Results are written through deferred commands.
 */
#include "tarvenapp/ui/camera/resolve_changed_viewport_camera_bindings.hpp"

#include <span>
#include <vector>

#include "tarvenapp/ui/camera/binding_resolution.hpp"

namespace tarvenapp::ui::camera {

namespace ecs = app_framework::ecs;

void resolve_changed_viewport_camera_bindings(ecs::Commands commands, ChangedViewportBindings changed,
                                              std::optional<app_framework::app::Res<render::RenderWorld>> render_world,
                                              SceneVisualizations scenes, SystemCameras system_cameras) {
  const std::vector<ecs::Entity> system = system_cameras.entities();
  const std::optional<ecs::Entity> free = free_camera(system);
  // Without a render world the span is empty, so Indexed bindings fail the range check and stay as
  // they are, while Free ones can still resolve.
  const std::span<const ecs::Entity> worlds =
      render_world ? std::span<const ecs::Entity>((*render_world)->scenes) : std::span<const ecs::Entity>();
  const SceneLookup lookup = [&](ecs::Entity world) -> const scene::SceneVisualization* {
    const auto found = scenes.get(world);
    return found ? &std::get<0>(*found) : nullptr;
  };
  changed.for_each([&](ecs::Entity viewport, const velkora_editor::viewport::ViewportCameraBinding& binding) {
    const std::optional<ecs::Entity> target = resolve_binding_target(binding, free, worlds, lookup);
    // A binding already showing its target is not inserted again, which would otherwise be a
    // needless change.
    if (target && binding.current_camera() != target) commands.entity(viewport).insert(with_resolved(binding, *target));
  });
}

}  // namespace tarvenapp::ui::camera

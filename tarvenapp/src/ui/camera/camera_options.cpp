/*
 * Builds the list of cameras a viewport can be pointed at and picks the text for the one it shows
 * now. The free camera comes first, then the live cameras of each live scene in the render world's
 * order. Without a render world, the list holds at most the free camera.
 */
#include "tarvenapp/ui/camera/camera_options.hpp"

#include <fmt/format.h>

#include "app_framework/transform/name.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"
#include "tarvenapp/ui/camera/binding_resolution.hpp"

namespace tarvenapp::ui::camera {

namespace ecs = app_framework::ecs;
using render_toolkit::spawn::camera::WindowCamera;

namespace {

CameraOption option_of(const ecs::World& world, std::string label, ecs::Entity camera) {
  const auto* window_camera = world.get<WindowCamera>(camera);
  // A camera without WindowCamera counts as an image output and has no owner.
  return {std::move(label), camera, window_camera ? window_camera->owner : std::nullopt, window_camera == nullptr};
}

}  // namespace

std::vector<CameraOption> camera_options(const ecs::World& world) {
  std::vector<CameraOption> options;
  if (const std::optional<ecs::Entity> free = free_camera(world)) options.push_back(option_of(world, "Free", *free));

  const auto* render_world = world.get_resource<render::RenderWorld>();
  if (render_world == nullptr) return options;
  const bool several_worlds = render_world->scenes.size() >= 2;
  for (const ecs::Entity scene_entity : render_world->scenes) {
    const auto* scene = world.is_alive(scene_entity) ? world.get<scene::SceneVisualization>(scene_entity) : nullptr;
    if (scene == nullptr) continue;
    for (std::size_t i = 0; i < scene->cameras.size(); ++i) {
      const ecs::Entity camera = scene->cameras[i];
      if (!world.is_alive(camera)) continue;
      const auto* name = world.get<app_framework::transform::Name>(camera);
      // Labels count from 1 while the list index counts from 0. An unnamed first camera in world 2
      // becomes "World 2 / Scene Camera 1" when several scenes exist.
      std::string label = name ? name->value : fmt::format("Scene Camera {}", i + 1);
      if (several_worlds) label = fmt::format("World {} / {}", scene->world_index, label);
      options.push_back(option_of(world, std::move(label), camera));
    }
  }
  return options;
}

std::string displayed_camera_label(std::span<const CameraOption> options, std::optional<ecs::Entity> bound) {
  // An empty `bound` matches no option, so it falls through to the prompt.
  for (const CameraOption& option : options)
    if (option.camera == bound) return option.label;
  return "Select Camera";
}

}  // namespace tarvenapp::ui::camera

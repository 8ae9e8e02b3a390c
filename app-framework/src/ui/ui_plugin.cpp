#include "app_framework/ui/ui_plugin.hpp"

#include "app_framework/app/app.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/ecs/query.hpp"
#include "app_framework/transform/hierarchy.hpp"
#include "app_framework/ui/layout.hpp"
#include "app_framework/window/window.hpp"

namespace app_framework::ui {

namespace {

ComputedNode window_box(const window::Window& window) { return ComputedNode{0, 0, window.width(), window.height()}; }

/// The logical box of the root's target, if it has one yet: the image, the window or the
/// window part (viewport) of the camera it names, else (no camera named, or one with another kind of target) the
/// primary window.
std::optional<ComputedNode> target_box(ecs::World& world, ecs::Entity root) {
  if (const UiTargetCamera* target = world.get<UiTargetCamera>(root)) {
    const render::Camera* camera = world.get<render::Camera>(target->camera);
    if (!camera) return std::nullopt;
    if (const auto* image_target = std::get_if<render::ImageTarget>(&camera->target)) {
      const auto* images = world.get_resource<asset::Assets<image::Image>>();
      const image::Image* image = images ? images->get(image_target->handle.id()) : nullptr;
      if (!image || !(image_target->scale_factor > 0)) return std::nullopt;
      return ComputedNode{0, 0, static_cast<float>(image->width) / image_target->scale_factor,
                          static_cast<float>(image->height) / image_target->scale_factor};
    }
    if (const auto* window_target = std::get_if<render::WindowTarget>(&camera->target)) {
      const window::Window* window = world.get<window::Window>(window_target->window);
      if (!window) return std::nullopt;
      // A camera drawing into part of its window lays its UI out in that part, as its
      // GUI is drawn there: the viewport's physical size over the window's scale.
      const float scale = window->resolution.scale_factor();
      if (camera->viewport && scale > 0)
        return ComputedNode{0, 0, static_cast<float>(camera->viewport->width) / scale,
                            static_cast<float>(camera->viewport->height) / scale};
      return window_box(*window);
    }
  }
  for (const auto& [window] : ecs::query<window::Window, ecs::With<window::PrimaryWindow>>(world).items())
    return window_box(window);
  return std::nullopt;
}

void layout_roots(ecs::World& world) {
  for (ecs::Entity root : ecs::query<ecs::Entity, ecs::With<Node>, ecs::Without<transform::ChildOf>>(world).entities())
    if (const std::optional<ComputedNode> box = target_box(world, root)) layout_tree(world, root, *box);
}

}  // namespace

void UiPlugin::build(app::App& app) {
  app.add_systems(app::PostUpdate, app::system("ui_layout", layout_roots).in_set(UiLayout));
}

}  // namespace app_framework::ui

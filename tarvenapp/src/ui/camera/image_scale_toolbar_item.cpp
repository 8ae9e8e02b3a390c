/*
 * Edits how a viewport scales the picture of a camera that renders into an image. The menu works
 * on a copy of the viewport's ViewportImageScale and stores it only when a checkbox changed it.
 */
#include "tarvenapp/ui/camera/image_scale_toolbar_item.hpp"

#include <imgui.h>

#include <variant>

#include "app_framework/render/camera.hpp"
#include "tarvenapp/ui/camera/toolbar_button.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::ui::camera {

namespace ecs = app_framework::ecs;
using velkora_editor::viewport::ViewportImageScale;

bool ImageScaleToolbarItem::is_applicable(ecs::Entity, std::optional<ecs::Entity> camera,
                                          const ecs::World& world) const {
  if (!camera || !world.is_alive(*camera)) return false;
  const auto* engine_camera = world.get<app_framework::render::Camera>(*camera);
  // Cameras with another kind of target, such as a window, do not get this button.
  return engine_camera != nullptr && std::holds_alternative<app_framework::render::ImageTarget>(engine_camera->target);
}

void ImageScaleToolbarItem::draw(velkora_editor::view::ViewId, ecs::Entity viewport, ecs::World& world) const {
  const auto* current = world.get<ViewportImageScale>(viewport);
  // A viewport without the component shows the default settings, and gains the component with the
  // first edit.
  const ViewportImageScale read = current != nullptr ? *current : ViewportImageScale{};
  ViewportImageScale edited = read;
  const bool clicked = toolbar_button("↔  View Size", width());
  item_hint("Image Scaling");
  if (begin_toolbar_menu("image_scale_menu", clicked)) {
    ImGui::Checkbox("Fit to Size", &edited.fit_to_size);
    // Greyed out without fitting, but its value is kept for when fitting is turned on again.
    ImGui::BeginDisabled(!edited.fit_to_size);
    ImGui::Checkbox("Keep Aspect Ratio", &edited.keep_aspect_ratio);
    ImGui::EndDisabled();
    ImGui::EndPopup();
  }
  if (edited != read) world.insert(viewport, edited);
}

}  // namespace tarvenapp::ui::camera

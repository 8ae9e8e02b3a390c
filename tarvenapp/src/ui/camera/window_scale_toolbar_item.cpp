/*
 * Lets the user lock the aspect ratio of a viewport that shows a window camera. The setting lives
 * in the viewport's ViewportFrame, so without a frame nothing is drawn.
 */
#include "tarvenapp/ui/camera/window_scale_toolbar_item.hpp"

#include <imgui.h>

#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/ui/camera/toolbar_button.hpp"
#include "velkora_editor/viewport/viewport_components.hpp"

namespace tarvenapp::ui::camera {

namespace ecs = app_framework::ecs;
using velkora_editor::viewport::ViewportFrame;

bool WindowScaleToolbarItem::is_applicable(ecs::Entity, std::optional<ecs::Entity> camera,
                                           const ecs::World& world) const {
  return camera && world.is_alive(*camera) && world.has<render_toolkit::spawn::camera::WindowCamera>(*camera);
}

void WindowScaleToolbarItem::draw(velkora_editor::view::ViewId, ecs::Entity viewport, ecs::World& world) const {
  const auto* frame = world.get<ViewportFrame>(viewport);
  if (frame == nullptr) return;
  bool lock = frame->lock_aspect_ratio;
  const bool clicked = toolbar_button("↔  View Size", width());
  item_hint("Window Camera Scaling");
  if (begin_toolbar_menu("window_scale_menu", clicked)) {
    ImGui::Checkbox("Lock Aspect Ratio", &lock);
    ImGui::EndPopup();
  }
  // The insert replaces the whole component, so window and rect are carried over unchanged. It
  // happens only when the checkbox was toggled, which avoids marking the frame changed on every
  // draw.
  if (lock != frame->lock_aspect_ratio) world.insert(viewport, ViewportFrame{frame->window, frame->rect, lock});
}

}  // namespace tarvenapp::ui::camera

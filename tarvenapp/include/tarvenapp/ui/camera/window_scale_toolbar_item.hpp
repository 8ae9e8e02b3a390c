#pragma once

// "window.scale": whether a window camera keeps its own aspect ratio inside the viewport.

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"

namespace tarvenapp::ui::camera {

class WindowScaleToolbarItem final : public velkora_editor::viewport::ViewportToolbarItem {
 public:
  std::string_view id() const override { return "window.scale"; }
  /// The camera exists and renders into the window.
  bool is_applicable(app_framework::ecs::Entity viewport, std::optional<app_framework::ecs::Entity> camera,
                     const app_framework::ecs::World& world) const override;
  float width() const override { return 132.0f; }
  /// Nothing for a viewport not laid out; else "↔  View Size" (hint "Window Camera
  /// Scaling") opens "Lock Aspect Ratio", whose change is inserted with the frame (window
  /// and rectangle kept); the binding sync then fits the camera's viewport.
  void draw(velkora_editor::view::ViewId anchor, app_framework::ecs::Entity viewport,
            app_framework::ecs::World& world) const override;
};

}  // namespace tarvenapp::ui::camera

TARVEN_TYPE_NAME(tarvenapp::ui::camera::WindowScaleToolbarItem, "tarvenapp::ui::camera::WindowScaleToolbarItem");

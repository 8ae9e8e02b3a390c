#pragma once

// "image.scale": how a camera's image is scaled into the viewport showing it.

#include <string_view>

#include "tarven_utils/type_name.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"

namespace tarvenapp::ui::camera {

class ImageScaleToolbarItem final : public velkora_editor::viewport::ViewportToolbarItem {
 public:
  std::string_view id() const override { return "image.scale"; }
  /// The camera exists and renders into an image.
  bool is_applicable(app_framework::ecs::Entity viewport, std::optional<app_framework::ecs::Entity> camera,
                     const app_framework::ecs::World& world) const override;
  float width() const override { return 132.0f; }
  /// "↔  View Size" (hint "Image Scaling") opens "Fit to Size" and "Keep Aspect Ratio",
  /// the latter greyed out while the first is off; a change is inserted as the viewport's
  /// new `ViewportImageScale` (both true without one).
  void draw(velkora_editor::view::ViewId anchor, app_framework::ecs::Entity viewport,
            app_framework::ecs::World& world) const override;
};

}  // namespace tarvenapp::ui::camera

TARVEN_TYPE_NAME(tarvenapp::ui::camera::ImageScaleToolbarItem, "tarvenapp::ui::camera::ImageScaleToolbarItem");

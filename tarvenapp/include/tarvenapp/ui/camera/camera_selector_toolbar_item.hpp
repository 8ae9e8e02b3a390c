#pragma once

// "camera.select": which camera the viewport shows, and opening a camera in a viewport
// of its own beside this one. Only the binding is written; claiming a window camera is
// the binding sync's.

#include <optional>
#include <string_view>

#include "tarvenapp/ui/camera/camera_options.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"

namespace tarvenapp::ui::camera {

/// A choice in the camera menu: a camera, or none for "No Camera".
struct CameraChoice {
  std::optional<app_framework::ecs::Entity> camera;
};

/// One row of the camera menu: the option's label as a selectable, highlighted while it
/// is `bound`, enabled unless another viewport owns the camera ("Already bound to another
/// Viewport"); then "↗" ("Show in New Viewport"), enabled for image cameras and unowned
/// ones ("Already bound to a Viewport"). A click records the choice or the request and
/// closes the menu.
void draw_camera_option(const CameraOption& option, app_framework::ecs::Entity viewport,
                        std::optional<app_framework::ecs::Entity> bound, std::optional<CameraChoice>& selection,
                        std::optional<app_framework::ecs::Entity>& new_viewport);

class CameraSelectorToolbarItem final : public velkora_editor::viewport::ViewportToolbarItem {
 public:
  std::string_view id() const override { return "camera.select"; }
  /// The viewport has a binding.
  bool is_applicable(app_framework::ecs::Entity viewport, std::optional<app_framework::ecs::Entity> camera,
                     const app_framework::ecs::World& world) const override;
  float width() const override { return 132.0f; }
  /// "📷  {}" with the bound camera's label (hint "Camera: {}") opens "No Camera", then
  /// the "Window Outputs" and "Image Outputs" rows. Choosing another camera binds it
  /// directly, "No Camera" unbinds in place; "↗" asks the editor for a viewport of the
  /// camera beside `anchor` and a redraw, or warns "failed to show Camera {} in a new
  /// Viewport" when refused.
  void draw(velkora_editor::view::ViewId anchor, app_framework::ecs::Entity viewport,
            app_framework::ecs::World& world) const override;
};

}  // namespace tarvenapp::ui::camera

TARVEN_TYPE_NAME(tarvenapp::ui::camera::CameraSelectorToolbarItem, "tarvenapp::ui::camera::CameraSelectorToolbarItem");

#pragma once

// "display.mode": the render mode of the free camera, a pair (product, resolve) of the
// render toolkit's mode switch.

#include <cstdint>
#include <span>
#include <string_view>

#include "render_toolkit/render_utils/override_utils.hpp"
#include "tarven_utils/type_name.hpp"
#include "velkora_editor/viewport/viewport_toolbar.hpp"

namespace tarvenapp::ui::camera {

struct DisplayMode {
  const char* label;
  std::uint8_t product;
  bool resolve;
};

/// In menu order: "Default" (0, true), "Segmentation Colorful" (1, false),
/// "Segmentation" (1, true), "Depth" (2, true).
std::span<const DisplayMode> display_modes();

/// The label of the mode `status` records; "Display Mode" for a pair not in the table.
std::string_view display_mode_label(const render_toolkit::render_utils::CameraRenderModeStatus& status);

class DisplayModeToolbarItem final : public velkora_editor::viewport::ViewportToolbarItem {
 public:
  std::string_view id() const override { return "display.mode"; }
  /// The camera exists and is a `SystemCamera`.
  bool is_applicable(app_framework::ecs::Entity viewport, std::optional<app_framework::ecs::Entity> camera,
                     const app_framework::ecs::World& world) const override;
  float width() const override { return 280.0f; }
  /// "Display Mode: {}" with the current mode ("Default" without a status). With the
  /// free camera shown and a status it opens the four modes, the current one highlighted;
  /// choosing another queues `SwitchCameraRenderModeCmd`. Otherwise the button is
  /// disabled with the hint "Display Mode is available for the Free camera".
  void draw(velkora_editor::view::ViewId anchor, app_framework::ecs::Entity viewport,
            app_framework::ecs::World& world) const override;
};

}  // namespace tarvenapp::ui::camera

TARVEN_TYPE_NAME(tarvenapp::ui::camera::DisplayModeToolbarItem, "tarvenapp::ui::camera::DisplayModeToolbarItem");

#pragma once

// Control + mouse wheel changes the scene camera's field of view instead of zooming,
// and the wheel does not zoom while the pointer is not the camera's. For that frame the
// controller's zoom sensitivity is set to 0; the saved value goes back after the
// controller ran.

#include <optional>
#include <utility>

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/entity.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::driver::mouse_wheel_fov {

struct MouseWheelFovConfig {
  /// Degrees of vertical field of view per unit of vertical wheel movement.
  float fov_step = 2.0f;
};

/// The controller camera whose zoom sensitivity is taken away this frame, and its value.
struct PanOrbitZoomSensitivityBackup {
  std::optional<std::pair<app_framework::ecs::Entity, float>> saved;
};

/// A wheel sum w with Control over the hovered camera gives, for a perspective camera,
///   fov° := clamp(fov° − w · fov_step, min_fov, max_fov)
/// (scrolling up narrows the view).
class MouseWheelFovPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::driver::mouse_wheel_fov

TARVEN_TYPE_NAME(render_toolkit::driver::mouse_wheel_fov::MouseWheelFovPlugin,
                 "render_toolkit::driver::mouse_wheel_fov::MouseWheelFovPlugin");

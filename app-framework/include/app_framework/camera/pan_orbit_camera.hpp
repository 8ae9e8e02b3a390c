#pragma once

// The pan/orbit camera controller. A camera entity with a PanOrbitCamera circles its
// focus: its transform is
//   rotation    = R(axis[1], yaw) · R(axis[0], −pitch)
//   translation = focus + rotation · (0, 0, radius)
// so yaw turns about the up axis and a positive pitch lifts the camera above the focus.
// Input changes the targets; each frame the current values move towards them with
// smoothing, and the transform follows.
//
// Input: a drag with the orbit button turns the camera (a drag across the whole
// viewport width is a full turn of yaw, across its height half a turn of pitch), a drag
// with the pan button moves the focus in the view plane so the point under the cursor
// follows it, and the wheel (or a vertical drag with the zoom button) scales the radius.
// A modifier key, when set, must be held as well. Radius is never below 0.05.

#include <array>
#include <optional>

#include <Eigen/Core>

#include "app_framework/app/plugin.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "tarven_utils/type_name.hpp"

namespace app_framework::camera {

/// The smallest radius the controller allows, whatever the zoom limits say.
inline constexpr float kMinRadius = 0.05f;

/// The PostUpdate set of the controller's systems; it runs before transform propagation.
inline constexpr const char* PanOrbitCameraSystemSet = "PanOrbitCameraSystemSet";

struct PanOrbitCamera {
  Eigen::Vector3f focus = Eigen::Vector3f::Zero();
  /// Unset until the controller initialises them from the transform.
  std::optional<float> radius;
  std::optional<float> yaw;
  std::optional<float> pitch;

  Eigen::Vector3f target_focus = Eigen::Vector3f::Zero();
  float target_yaw = 0.0f;
  float target_pitch = 0.0f;
  float target_radius = 1.0f;

  std::optional<float> yaw_upper_limit;
  std::optional<float> yaw_lower_limit;
  std::optional<float> pitch_upper_limit;
  std::optional<float> pitch_lower_limit;
  std::optional<float> zoom_upper_limit;
  float zoom_lower_limit = kMinRadius;

  float orbit_sensitivity = 1.0f;
  float pan_sensitivity = 1.0f;
  float zoom_sensitivity = 1.0f;
  /// The share of the remaining distance to the target left after 1/60 s (0 jumps).
  float orbit_smoothness = 0.1f;
  float pan_smoothness = 0.02f;
  float zoom_smoothness = 0.1f;

  input::MouseButton button_orbit = input::MouseButton::Left;
  input::MouseButton button_pan = input::MouseButton::Right;
  std::optional<input::MouseButton> button_zoom;
  std::optional<input::KeyCode> modifier_orbit;
  std::optional<input::KeyCode> modifier_pan;

  /// The reference axes: the frame yaw and pitch turn in (axis[1] is up).
  std::array<Eigen::Vector3f, 3> axis{Eigen::Vector3f::UnitX(), Eigen::Vector3f::UnitY(), Eigen::Vector3f::UnitZ()};
  /// The camera's up points away from axis[1] (|pitch| beyond a quarter turn).
  bool is_upside_down = false;
  /// Without it pitch stays within ±π/2.
  bool allow_upside_down = false;
  bool enabled = true;
  /// Place the camera on the next update even when nothing moved; cleared then.
  bool force_update = false;
};

/// The camera the controller's input goes to, with the sizes (logical pixels) that
/// scale drags. Unless `manual` is set, the controller fills it each frame with the
/// controller camera whose viewport is under the cursor.
struct ActiveCameraData {
  std::optional<ecs::Entity> entity;
  std::optional<Eigen::Vector2f> viewport_size;
  std::optional<Eigen::Vector2f> window_size;
  bool manual = false;
};

class PanOrbitCameraPlugin final : public app::Plugin {
public:
  void build(app::App& app) override;
};

}  // namespace app_framework::camera

TARVEN_TYPE_NAME(app_framework::camera::PanOrbitCameraPlugin, "app_framework::camera::PanOrbitCameraPlugin");
TARVEN_TYPE_NAME(app_framework::camera::PanOrbitCamera, "app_framework::camera::PanOrbitCamera");

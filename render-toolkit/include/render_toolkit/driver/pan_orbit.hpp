#pragma once

// The wrapper around the pan/orbit camera controller. It hands the user's speeds to the
// controller camera, leaves the controller's own mouse orbit and pan to F12 (its zoom
// stays), and drives the camera itself: a left drag orbits (Orbit mode) or turns in place
// (Fly mode), a right drag pans, and with the right button held Q/W/E/A/S/D fly the
// focus. It also has the "Pan Orbit Camera Settings" panel, which opens where something
// sets CameraPanel::open.

#include <optional>
#include <set>

#include <Eigen/Core>

#include "app_framework/app/plugin.hpp"
#include "app_framework/camera/orbit_math.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "app_framework/input/keyboard.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/transform/transform.hpp"
#include "app_framework/window/window.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::driver::pan_orbit {

/// A drag in progress: where the cursor was at the last step (logical pixels) and the
/// button that started it. Both are set or neither.
struct CameraMouseState {
  std::optional<Eigen::Vector2f> last_cursor_pos;
  std::optional<app_framework::input::MouseButton> button;
};

enum class NavigationMode { Orbit = 0, Fly = 1 };

struct NavigateSettings {
  float orbit_speed = 1.0f;
  float pan_speed = 1.0f;
  /// World units per frame of a Q/W/E/A/S/D key, and with Shift held.
  float key_move_speed = 0.1f;
  float key_fast_move_speed = 0.2f;
  NavigationMode mode = NavigationMode::Orbit;
  /// The speeds have yet to reach the controller camera.
  bool dirty = true;
  bool operator==(const NavigateSettings&) const = default;
};

/// The field-of-view range of the scene camera, degrees.
struct SceneCameraSettings {
  float min_fov = 10.0f;
  float max_fov = 120.0f;
};

struct CameraPanel {
  /// Where the panel is anchored, logical pixels; none anchors it at the cursor.
  std::optional<Eigen::Vector2f> pos;
  bool open = false;
};

/// Places a camera from focus, yaw, pitch and radius (the controller's placement):
/// rotation R(axes[1], yaw) · R(axes[0], −pitch) at focus + rotation · (0, 0, d), unit
/// scale, with d = radius; an orthographic projection gets scale = radius and
/// d = (near + far) / 2 instead.
void apply_orbit_transform(const Eigen::Vector3f& focus, const app_framework::camera::OrbitAxes& axes,
                           app_framework::transform::Transform& transform, app_framework::render::Projection& projection,
                           float yaw, float pitch, float radius);

/// One left-drag step of (dx, dy) logical pixels. With a = 2π·dx·s / width (negated
/// upside down) and b = π·dy·s / height, s the orbit sensitivity, over the window's
/// logical size: Fly turns the camera in place (yaw + a, pitch + b) and puts the focus
/// one radius ahead; Orbit moves the target yaw by −a and the target pitch by +b and
/// places the camera there.
void orbit(const app_framework::window::Window& window, app_framework::camera::PanOrbitCamera& controller,
           app_framework::transform::Transform& transform, app_framework::render::Projection& projection, bool fly,
           float dx, float dy);

/// One right-drag step. Held Q/W/E/A/S/D (unless the keyboard is blocked) fly the target
/// focus instead of the mouse: in the camera's frame (Orbit) or level with the ground
/// (Fly). Otherwise the focus follows the drag in the view plane; `viewport_size` is the
/// camera's viewport in logical pixels and `scale_factor` its window's (none: nothing
/// moves). Draws a red wire sphere of radius 0.1 at the focus.
void pan(app_framework::camera::PanOrbitCamera& controller, app_framework::transform::Transform& transform,
         app_framework::render::Projection& projection, std::optional<Eigen::Vector2f> viewport_size,
         float scale_factor, const std::set<app_framework::input::KeyCode>& pressed, const NavigateSettings& settings,
         bool keyboard_blocked, app_framework::gizmos::GizmoBuffer& gizmos, float dx, float dy);

/// Adds the controller (unless a plug-in of it is there), the four resources when
/// absent, the drag systems, the settings panel and the observer that marks the
/// settings dirty for every new controller camera.
class PanOrbitCameraWrapperPlugin final : public app_framework::app::Plugin {
public:
  void build(app_framework::app::App& app) override;
};

}  // namespace render_toolkit::driver::pan_orbit

TARVEN_TYPE_NAME(render_toolkit::driver::pan_orbit::PanOrbitCameraWrapperPlugin,
                 "render_toolkit::driver::pan_orbit::PanOrbitCameraWrapperPlugin");

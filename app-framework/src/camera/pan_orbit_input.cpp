#include <algorithm>
#include <cmath>
#include <numbers>

#include "app_framework/camera/orbit_math.hpp"
#include "app_framework/picking/window_viewport.hpp"
#include "pan_orbit_systems.hpp"

namespace app_framework::camera {

namespace {

using input::ButtonInput;
using input::KeyCode;
using input::MouseButton;

constexpr float kPi = std::numbers::pi_v<float>;
/// A wheel line (or this many pixels of a touchpad, or of a zoom-button drag) scales
/// the radius by kZoomPerLine, scaled by the zoom sensitivity.
constexpr float kPixelsPerLine = 16.0f;
constexpr float kZoomPerLine = 0.8f;

bool held(const ButtonInput<MouseButton>& buttons, const ButtonInput<KeyCode>& keys, MouseButton button,
          const std::optional<KeyCode>& modifier) {
  return buttons.pressed(button) && (!modifier || keys.pressed(*modifier));
}

/// World units per logical pixel in the view plane through the focus.
float world_per_pixel(const render::Projection& projection, float radius, float viewport_height, float scale_factor) {
  if (const auto* p = std::get_if<render::PerspectiveProjection>(&projection.kind))
    return 2 * radius * std::tan(p->fov / 2) / viewport_height;
  // The visible area is the viewport's physical pixels times the scale.
  return std::get<render::OrthographicProjection>(projection.kind).scale * scale_factor;
}

}  // namespace

void pan_orbit_input(app::Res<ActiveCameraData> active, app::Res<ButtonInput<MouseButton>> buttons,
                     app::Res<ButtonInput<KeyCode>> keys, app::MessageReader<input::MouseMotion> motion,
                     app::MessageReader<input::MouseWheel> wheel,
                     ecs::Query<std::tuple<ecs::Mut<PanOrbitCamera>, render::Projection, render::Camera>> cameras,
                     Windows windows) {
  Eigen::Vector2f moved = Eigen::Vector2f::Zero();
  for (const input::MouseMotion* m : motion.read()) moved += Eigen::Vector2f(m->delta_x, m->delta_y);
  float scrolled = 0;
  for (const input::MouseWheel* w : wheel.read())
    scrolled += w->unit == input::MouseScrollUnit::Line ? w->y : w->y / kPixelsPerLine;

  if (!active->entity || !active->viewport_size) return;
  auto found = cameras.get(*active->entity);
  if (!found) return;
  auto& [controller, projection, camera] = *found;
  const PanOrbitCamera& pc = controller.read();
  if (!pc.enabled || !pc.radius || !pc.yaw || !pc.pitch) return;
  const Eigen::Vector2f viewport = *active->viewport_size;
  if (viewport.x() <= 0 || viewport.y() <= 0) return;

  const bool pan = held(*buttons, *keys, pc.button_pan, pc.modifier_pan);
  const bool orbit = held(*buttons, *keys, pc.button_orbit, pc.modifier_orbit);
  const bool zoom_drag = pc.button_zoom && buttons->pressed(*pc.button_zoom);
  // A pan with its own modifier wins over an orbit on the same button without one.
  const bool panning = pan && (pc.modifier_pan || !orbit);
  const bool orbiting = orbit && !panning;
  if (zoom_drag) scrolled -= moved.y() / kPixelsPerLine;

  const bool moves = !moved.isZero() && (panning || orbiting);
  if (!moves && scrolled == 0) return;
  PanOrbitCamera& out = *controller;
  if (orbiting && !moved.isZero()) {
    // A drag across the viewport's width turns a full circle of yaw, across its
    // height half a circle of pitch.
    const float yaw_step = 2 * kPi * moved.x() / viewport.x() * out.orbit_sensitivity;
    out.target_yaw -= out.is_upside_down ? -yaw_step : yaw_step;
    out.target_pitch += kPi * moved.y() / viewport.y() * out.orbit_sensitivity;
  } else if (panning && !moved.isZero()) {
    float scale_factor = 1;
    if (const std::optional<ecs::Entity> w = picking::target_window(camera))
      if (const auto window = windows.get(*w)) scale_factor = std::get<1>(*window).resolution.scale_factor();
    const float step = world_per_pixel(projection, *out.radius, viewport.y(), scale_factor) * out.pan_sensitivity;
    const Eigen::Quaternionf rotation = orbit_rotation(out.axis, *out.yaw, *out.pitch);
    // Screen y grows downward, view y upward: the focus moves against the drag.
    out.target_focus += rotation * Eigen::Vector3f(-moved.x() * step, moved.y() * step, 0);
  }
  if (scrolled != 0) out.target_radius *= std::pow(kZoomPerLine, scrolled * out.zoom_sensitivity);
}

}  // namespace app_framework::camera

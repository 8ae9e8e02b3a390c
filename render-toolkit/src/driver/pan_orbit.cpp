#include "render_toolkit/driver/pan_orbit.hpp"

#include <numbers>
#include <variant>

#include <Eigen/Geometry>

namespace render_toolkit::driver::pan_orbit {

namespace af = app_framework;
using af::input::KeyCode;

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

/// Signed amount of a key pair: +s while `plus` is held, −s while `minus` is.
float key_axis(const std::set<KeyCode>& pressed, KeyCode plus, KeyCode minus, float s) {
  return (pressed.contains(plus) ? s : 0.0f) - (pressed.contains(minus) ? s : 0.0f);
}

bool any_flying_key(const std::set<KeyCode>& pressed) {
  for (const KeyCode key : {KeyCode::KeyW, KeyCode::KeyS, KeyCode::KeyA, KeyCode::KeyD, KeyCode::KeyE, KeyCode::KeyQ})
    if (pressed.contains(key)) return true;
  return false;
}

/// Q/W/E/A/S/D flying with (right r, up u, back k) amounts: in the camera's own frame
/// (Orbit), or level with the ground (Fly): U = axis 1, X = normalise(U × back),
/// B = normalise(X × U), delta = u·U + r·X + k·B.
Eigen::Vector3f key_flight(const af::camera::PanOrbitCamera& controller, const Eigen::Quaternionf& rotation,
                           const std::set<KeyCode>& pressed, const NavigateSettings& settings) {
  const bool fast = pressed.contains(KeyCode::ShiftLeft) || pressed.contains(KeyCode::ShiftRight);
  const float s = fast ? settings.key_fast_move_speed : settings.key_move_speed;
  const float up = key_axis(pressed, KeyCode::KeyE, KeyCode::KeyQ, s);
  const float right = key_axis(pressed, KeyCode::KeyD, KeyCode::KeyA, s);
  const float back = key_axis(pressed, KeyCode::KeyS, KeyCode::KeyW, s);
  if (settings.mode == NavigationMode::Orbit) return rotation * Eigen::Vector3f(right, up, back);
  const Eigen::Vector3f u = controller.axis[1];
  const Eigen::Vector3f x = u.cross(rotation * Eigen::Vector3f::UnitZ()).normalized();
  const Eigen::Vector3f b = x.cross(u).normalized();
  return up * u + right * x + back * b;
}

/// A mouse pan step in the view plane: local = (−dx·m, dy·m) · sensitivity · extent ÷
/// viewport, with extent = (fov · aspect, fov) and m = radius for a perspective camera,
/// extent = the visible area (physical viewport × scale) and m = 1 for an orthographic one.
Eigen::Vector3f mouse_pan(const af::camera::PanOrbitCamera& controller, const Eigen::Quaternionf& rotation,
                          const af::render::Projection& projection, const Eigen::Vector2f& viewport,
                          float scale_factor, float dx, float dy) {
  Eigen::Vector2f extent;
  float m = 1.0f;
  if (const auto* p = std::get_if<af::render::PerspectiveProjection>(&projection.kind)) {
    extent = Eigen::Vector2f(p->fov * viewport.x() / viewport.y(), p->fov);
    m = controller.radius.value_or(1.0f);
  } else {
    const auto& o = std::get<af::render::OrthographicProjection>(projection.kind);
    extent = viewport * scale_factor * o.scale;
  }
  const Eigen::Vector2f local =
      Eigen::Vector2f(-dx * m, dy * m).cwiseProduct(extent).cwiseQuotient(viewport) * controller.pan_sensitivity;
  return rotation * Eigen::Vector3f(local.x(), local.y(), 0.0f);
}

}  // namespace

void apply_orbit_transform(const Eigen::Vector3f& focus, const af::camera::OrbitAxes& axes,
                           af::transform::Transform& transform, af::render::Projection& projection, float yaw,
                           float pitch, float radius) {
  af::camera::place_orbit_camera(focus, axes, yaw, pitch, radius, transform, projection);
}

void orbit(const af::window::Window& window, af::camera::PanOrbitCamera& controller,
           af::transform::Transform& transform, af::render::Projection& projection, bool fly, float dx, float dy) {
  float a = 2 * kPi * dx * controller.orbit_sensitivity / window.width();
  if (controller.is_upside_down) a = -a;
  const float b = kPi * dy * controller.orbit_sensitivity / window.height();
  if (fly) {
    controller.yaw = controller.target_yaw = controller.yaw.value_or(0.0f) + a;
    controller.pitch = controller.target_pitch = controller.pitch.value_or(0.0f) + b;
    // About the world's up axis first, the camera's own horizontal axis last.
    transform.rotation = Eigen::Quaternionf(Eigen::AngleAxisf(a, controller.axis[1])) * transform.rotation *
                         Eigen::Quaternionf(Eigen::AngleAxisf(-b, controller.axis[0]));
    const Eigen::Vector3f ahead =
        transform.translation - (transform.rotation * Eigen::Vector3f::UnitZ()) * controller.radius.value_or(1.0f);
    controller.focus = controller.target_focus = ahead;
  } else {
    controller.target_yaw -= a;
    controller.target_pitch += b;
    apply_orbit_transform(controller.target_focus, controller.axis, transform, projection, controller.target_yaw,
                          controller.target_pitch, controller.target_radius);
  }
  controller.force_update = true;
}

void pan(af::camera::PanOrbitCamera& controller, af::transform::Transform& transform,
         af::render::Projection& projection, std::optional<Eigen::Vector2f> viewport_size, float scale_factor,
         const std::set<KeyCode>& pressed, const NavigateSettings& settings, bool keyboard_blocked,
         af::gizmos::GizmoBuffer& gizmos, float dx, float dy) {
  Eigen::Vector3f delta;
  if (!keyboard_blocked && any_flying_key(pressed)) {
    delta = key_flight(controller, transform.rotation, pressed, settings);  // the mouse is ignored
  } else {
    if (!viewport_size || viewport_size->x() <= 0 || viewport_size->y() <= 0) return;
    delta = mouse_pan(controller, transform.rotation, projection, *viewport_size, scale_factor, dx, dy);
  }
  controller.target_focus += delta;
  controller.force_update = true;
  apply_orbit_transform(controller.target_focus, controller.axis, transform, projection, controller.target_yaw,
                        controller.target_pitch, controller.target_radius);
  Eigen::Isometry3f at = Eigen::Isometry3f::Identity();
  at.translation() = controller.focus;
  gizmos.sphere(at, 0.1f, af::render::LinearRgba{1, 0, 0, 1}, 32);
}

}  // namespace render_toolkit::driver::pan_orbit

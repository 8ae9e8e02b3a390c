#include "render_toolkit/driver/mouse_wheel_fov.hpp"

#include <algorithm>
#include <variant>

#include "app_framework/app/app.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "app_framework/input/button_input.hpp"
#include "app_framework/input/mouse.hpp"
#include "app_framework/render/camera.hpp"
#include "driver_params.hpp"
#include "render_toolkit/driver/camera_input.hpp"
#include "render_toolkit/driver/pan_orbit.hpp"

namespace render_toolkit::driver::mouse_wheel_fov {

namespace af = app_framework;
using af::input::KeyCode;

namespace {

using WheelCameras = af::ecs::Query<std::tuple<af::ecs::Entity, af::ecs::Mut<af::render::Projection>,
                                               af::ecs::Mut<af::camera::PanOrbitCamera>, af::render::Camera>>;

void mouse_wheel_fov_control(af::app::MessageReader<af::input::MouseWheel> wheel,
                             const camera_input::CameraInputGateParam& gate, WheelCameras cameras,
                             af::app::ResMut<PanOrbitZoomSensitivityBackup> backup,
                             af::app::Res<MouseWheelFovConfig> config, af::app::Res<pan_orbit::SceneCameraSettings> limits,
                             af::app::Res<af::input::ButtonInput<KeyCode>> keys) {
  float sum = 0.0f;  // lines and pixels alike
  for (const af::input::MouseWheel* w : wheel.read()) sum += w->y;
  auto input = gate.get_input_camera(true, cameras);
  if (!input) return;
  auto& [entity, projection, controller, camera] = *input;
  if (!camera.is_active || !controller.read().enabled) return;
  const bool allowed = gate.allows_pointer(true);
  const bool control = keys->pressed(KeyCode::ControlLeft) || keys->pressed(KeyCode::ControlRight);
  if (!control && allowed) return;  // the controller zooms as usual
  if (!backup.read().saved) backup->saved = std::pair(entity, controller.read().zoom_sensitivity);
  controller->zoom_sensitivity = 0.0f;
  const auto* perspective = std::get_if<af::render::PerspectiveProjection>(&projection.read().kind);
  if (!allowed || !control || sum == 0.0f || !perspective) return;
  const float degrees =
      std::clamp(perspective->fov * kDegreesPerRadian - sum * config->fov_step, limits->min_fov, limits->max_fov);
  if (const float fov = degrees * kRadiansPerDegree; fov != perspective->fov)
    std::get<af::render::PerspectiveProjection>(projection->kind).fov = fov;
}

void restore_pan_orbit_zoom_sensitivity(af::app::ResMut<PanOrbitZoomSensitivityBackup> backup,
                                        af::ecs::Query<af::ecs::Mut<af::camera::PanOrbitCamera>> controllers) {
  if (!backup.read().saved) return;
  const auto [entity, sensitivity] = *backup.read().saved;
  auto found = controllers.get(entity);
  if (!found) return;  // kept for when the camera has a controller again
  std::get<0>(*found)->zoom_sensitivity = sensitivity;
  backup->saved.reset();
}

}  // namespace

void MouseWheelFovPlugin::build(af::app::App& app) {
  app.init_resource<MouseWheelFovConfig>().init_resource<PanOrbitZoomSensitivityBackup>();
  app.add_systems(af::app::PostUpdate, af::app::system("mouse_wheel_fov_control", mouse_wheel_fov_control)
                                           .in_set(camera_input::CameraInputSystemSet));
  app.add_systems(af::app::PostUpdate,
                  af::app::system("restore_pan_orbit_zoom_sensitivity", restore_pan_orbit_zoom_sensitivity)
                      .after(af::camera::PanOrbitCameraSystemSet));
}

}  // namespace render_toolkit::driver::mouse_wheel_fov

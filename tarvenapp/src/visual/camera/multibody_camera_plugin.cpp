/*
 * Keeps the active flag of cameras that draw into images in step with their `CameraEnabled`, ahead
 * of the camera input set, and registers the record of the active camera.
 */
#include "tarvenapp/visual/camera/multibody_camera_plugin.hpp"

#include <variant>

#include "app_framework/app/app.hpp"
#include "app_framework/camera/pan_orbit_camera.hpp"
#include "render_toolkit/driver/camera_input.hpp"

namespace tarvenapp::visual::camera {

namespace af = app_framework;

void sync_non_window_camera_outputs(NonWindowCameras cameras) {
  cameras.for_each([](const CameraEnabled& enabled, af::ecs::Mut<af::render::Camera> camera) {
    const bool wanted = enabled.value && std::holds_alternative<af::render::ImageTarget>(camera.read().target);
    // Compares through `read()` first, since writing through `Mut` marks the camera as changed; an
    // unconditional write would do so on every run.
    if (camera.read().is_active != wanted) camera->is_active = wanted;
  });
}

void MultibodyCameraPlugin::build(af::app::App& app) {
  app.add_systems(af::app::PostUpdate,
                  af::app::system("sync_non_window_camera_outputs", &sync_non_window_camera_outputs)
                      .before(render_toolkit::driver::camera_input::CameraInputSystemSet));
  app.init_resource<af::camera::ActiveCameraData>();
}

}  // namespace tarvenapp::visual::camera

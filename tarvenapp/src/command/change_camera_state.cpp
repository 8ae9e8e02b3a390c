/*
 * Switches cameras on or off by writing both the app's CameraEnabled wish and the engine camera's
 * is_active flag. The two can differ for a scene's window camera, while the system camera has them
 * set alike.
 */
#include "tarvenapp/command/change_camera_state.hpp"

#include <optional>

#include "app_framework/render/camera.hpp"
#include "render_toolkit/spawn/camera/camera.hpp"
#include "tarvenapp/visual/camera/camera_enabled.hpp"
#include "tarvenapp/world_ext/world_helper.hpp"

namespace tarvenapp::command {

namespace af = app_framework;
using render_toolkit::spawn::camera::WindowCamera;
using visual::camera::CameraEnabled;

af::ecs::CommandResult ChangeCameraStateCmd::apply(af::ecs::World& world) {
  const auto* render_world = world.get_resource<render::RenderWorld>();
  if (render_world == nullptr) return std::unexpected("Resource does not exist");
  const std::optional<af::ecs::Entity> camera = index.find_entity(render_world->scenes, world);
  if (!camera) return std::unexpected("invalid scene entity");
  // Checked ahead of the writes, so an error leaves the camera untouched.
  if (!world.has<CameraEnabled>(*camera) || !world.has<af::render::Camera>(*camera))
    return std::unexpected("invalid camera entity");
  const bool is_main = render_world->main_camera == index;

  // Writing only a differing value avoids marking the component as changed for nothing.
  world.get_mut<CameraEnabled>(*camera)->set_if_neq(CameraEnabled{enabled});
  af::render::Camera& engine_camera = world.get_mut<af::render::Camera>(*camera)->get_mut();
  // A window camera that is not the main one stays as it is when enabled: a viewport
  // or the main-camera switch shows it.
  if (world.has<WindowCamera>(*camera) && enabled) {
    // Enabling window camera 2 while camera 0 is main sets CameraEnabled but leaves is_active
    // alone. Disabling takes the other branch and always clears is_active, main camera or not.
    if (is_main) engine_camera.is_active = true;
  } else {
    engine_camera.is_active = enabled;
  }
  return {};
}

af::ecs::CommandResult ChangeSystemCameraStateCmd::apply(af::ecs::World& world) {
  const std::optional<af::ecs::Entity> camera = world_ext::WorldHelper(world).get_system_camera_entity();
  // Unlike a bad scene index above, a missing system camera counts as success.
  if (!camera) return {};
  if (auto wanted = world.get_mut<CameraEnabled>(*camera)) wanted->set_if_neq(CameraEnabled{enabled});
  if (auto engine_camera = world.get_mut<af::render::Camera>(*camera)) (*engine_camera)->is_active = enabled;
  return {};
}

}  // namespace tarvenapp::command

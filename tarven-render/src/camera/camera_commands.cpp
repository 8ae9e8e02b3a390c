/*
 * Applies the client's camera commands to the shell's world. A main camera switch runs at once, a
 * change of active state waits in the service's deferred queue, and system camera pose and view go
 * straight through WorldHelper. SetCameraActive also has a client half that keeps
 * CameraStateManager in step.
 */
#include "tarven_render/camera/camera_commands.hpp"

#include "app_framework/ecs/command_queue.hpp"
#include "tarven_render/service/deferred_commands.hpp"
#include "tarvenapp/command/change_camera_state.hpp"
#include "tarvenapp/command/switch_main_camera.hpp"
#include "tarvenapp/world_ext/world_helper.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::camera {

namespace af = app_framework;

namespace {

/// Queues a shell command under its type name, under which an error it returns goes to
/// the error handler when the queue is applied.
template <class Cmd>
void queue_shell_command(af::ecs::CommandQueue& queue, Cmd command) {
  queue.push(std::string(tarven_utils::type_name<Cmd>()),
             [command = std::move(command)](af::ecs::World& target) mutable { return command.apply(target); });
}

}  // namespace

void ChangeMainCamera::apply(af::ecs::World& world) && {
  // The system camera is the default target, kept when the command names no scene camera.
  tarvenapp::command::SwitchMainCameraCmd switch_camera{tarvenapp::command::SwitchMainCameraCmd::System{}};
  if (camera_) switch_camera.target = *camera_;
  // A local queue applied on the spot gives the switch the queue's error handling without waiting
  // for the deferred commands.
  af::ecs::CommandQueue now;
  queue_shell_command(now, std::move(switch_camera));
  now.apply(world);
}

void SetCameraActive::apply_to_client(framework::state::ClientStateRegistry& states) const {
  auto& cameras = states.require_mut<CameraStateManager>();
  if (std::holds_alternative<SystemCameraTarget>(target_)) {
    cameras.system_active = active_;
    return;
  }
  // An index with no entry is ignored; no entry is added for it.
  if (const auto found = cameras.scene_cameras.find(std::get<MainCameraIndex>(target_));
      found != cameras.scene_cameras.end()) {
    found->second = active_;
  }
}

void SetCameraActive::apply(af::ecs::World& world) && {
  // The world's cameras stay as they are until this queue is applied.
  auto& deferred = world.resource<service::DeferredCommands>().queue;
  if (const auto* scene_camera = std::get_if<MainCameraIndex>(&target_)) {
    queue_shell_command(deferred, tarvenapp::command::ChangeCameraStateCmd{*scene_camera, active_});
  } else {
    queue_shell_command(deferred, tarvenapp::command::ChangeSystemCameraStateCmd{active_});
  }
}

void ChangeSystemCameraPose::apply(af::ecs::World& world) && {
  tarvenapp::world_ext::WorldHelper(world).set_system_camera_pose(position_, rotation_);
}

void ChangeSystemCameraView::apply(af::ecs::World& world) && {
  tarvenapp::world_ext::WorldHelper(world).set_system_camera_view(lookat_, distance_, elevation_, azimuth_);
}

}  // namespace tarven_render::camera

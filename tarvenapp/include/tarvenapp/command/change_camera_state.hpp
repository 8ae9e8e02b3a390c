#pragma once

// Switches a scene camera or the system camera on and off. `CameraEnabled` records the
// wish; the engine camera's active flag follows it, except that a window camera is only
// drawn while it is the main camera.

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::command {

struct ChangeCameraStateCmd {
  render::MainCameraIndex index;
  bool enabled = true;

  /// Errors: "Resource does not exist" without `RenderWorld`, "invalid scene entity" for
  /// an index that names no scene camera, "invalid camera entity" for a camera without
  /// `CameraEnabled` or an engine camera. An enabled window camera becomes active only
  /// when it is the recorded main camera (else its flag stays); otherwise the flag is
  /// `enabled`.
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

struct ChangeSystemCameraStateCmd {
  bool enabled = true;

  /// Sets the system camera's `CameraEnabled` and active flag; nothing unless exactly
  /// one camera is the system camera.
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::command

TARVEN_TYPE_NAME(tarvenapp::command::ChangeCameraStateCmd, "tarvenapp::command::ChangeCameraStateCmd");
TARVEN_TYPE_NAME(tarvenapp::command::ChangeSystemCameraStateCmd, "tarvenapp::command::ChangeSystemCameraStateCmd");

#pragma once

// Makes another camera the one the window shows. Without an editor viewport owning the
// input, the main camera is the one `RenderWorld` records (the system camera when it
// records none); with one, it is the camera that viewport is bound to.

#include <variant>

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarvenapp/render/render_world.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::command {

struct SwitchMainCameraCmd {
  /// The system camera.
  struct System {};
  /// The first window camera after the current one in its world (world 0 and its first
  /// camera when the current camera is no scene camera); the system camera when none.
  struct Next {};
  /// The first window camera before the current one, going backwards from the world's
  /// last camera when the current camera is no scene camera; the system camera when none.
  struct Previous {};

  std::variant<System, render::MainCameraIndex, Next, Previous> target;

  /// Errors: "Resource does not exist" without `RenderWorld`, "missing system camera"
  /// unless exactly one camera is the system camera, "invalid scene entity" for an index
  /// that names no scene camera. A target that is no window camera is refused with a
  /// warning and no change. With an input-owning viewport, binds the target to it;
  /// otherwise records the target, moves the active flags over when the camera changes,
  /// and points the UI nodes and the head light at it.
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::command

TARVEN_TYPE_NAME(tarvenapp::command::SwitchMainCameraCmd, "tarvenapp::command::SwitchMainCameraCmd");

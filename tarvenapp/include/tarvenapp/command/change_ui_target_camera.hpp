#pragma once

// Points every UI node at the camera whose target it is drawn into.

#include "app_framework/ecs/command_queue.hpp"
#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::command {

struct ChangeUITargetCamera {
  app_framework::ecs::Entity camera;

  /// Sets `UiTargetCamera` of every UI node to `camera`.
  app_framework::ecs::CommandResult apply(app_framework::ecs::World& world);
};

}  // namespace tarvenapp::command

TARVEN_TYPE_NAME(tarvenapp::command::ChangeUITargetCamera, "tarvenapp::command::ChangeUITargetCamera");

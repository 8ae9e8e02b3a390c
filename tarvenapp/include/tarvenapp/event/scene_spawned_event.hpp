#pragma once

// Announced once a compiled model replaced the scene on show.

#include <cstddef>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::event {

struct SceneSpawnedEvent {
  /// The simulation instances allocated, in world order (worlds not simulated have none).
  std::vector<std::size_t> instances;
  /// Every spawned scene entity, in world order.
  std::vector<app_framework::ecs::Entity> scenes;
};

}  // namespace tarvenapp::event

TARVEN_TYPE_NAME(tarvenapp::event::SceneSpawnedEvent, "tarvenapp::event::SceneSpawnedEvent");

#pragma once

// The entities of one spawned world, on its scene entity, and the mark of the worlds
// whose visuals follow the simulation.

#include <cstddef>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::scene {

struct SceneVisualization {
  /// In link order.
  std::vector<app_framework::ecs::Entity> links;
  /// In the model's camera order; empty for a world spawned without cameras.
  std::vector<app_framework::ecs::Entity> cameras;
  /// In geometry order.
  std::vector<app_framework::ecs::Entity> geometries;
  std::vector<app_framework::ecs::Entity> splats;
  /// Parent of the world's links and lidar clouds.
  app_framework::ecs::Entity root;
  /// The world's position in spawn order.
  std::size_t world_index = 0;
};

/// On the scene entity of a simulated world: the index of its simulation instance.
struct SyncSceneVisualFromPhysics {
  std::size_t instance = 0;
};

}  // namespace tarvenapp::scene

TARVEN_TYPE_NAME(tarvenapp::scene::SceneVisualization, "tarvenapp::scene::SceneVisualization");
TARVEN_TYPE_NAME(tarvenapp::scene::SyncSceneVisualFromPhysics, "tarvenapp::scene::SyncSceneVisualFromPhysics");

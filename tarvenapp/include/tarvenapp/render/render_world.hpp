#pragma once

// The worlds on show and the main camera. Scene spawning fills `scenes` (one scene
// entity per world, in world order) and clears `main_camera`, so the system camera is
// main after every spawn.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarvenapp::render {

/// A scene camera: its world's position in `RenderWorld::scenes` and its position in
/// that world's camera list (`SceneVisualization::cameras`).
struct MainCameraIndex {
  std::size_t scene = 0;
  std::size_t camera = 0;

  /// The camera entity. An index outside `scenes` or the world's camera list, or a
  /// scene entity without `SceneVisualization`, is the caller's fault ("invalid scene
  /// entity"): callers check the index first, with `find_entity`.
  app_framework::ecs::Entity get_entity(std::span<const app_framework::ecs::Entity> scenes,
                                        const app_framework::ecs::World& world) const;
  /// The camera entity, or none where `get_entity` would fault.
  std::optional<app_framework::ecs::Entity> find_entity(std::span<const app_framework::ecs::Entity> scenes,
                                                        const app_framework::ecs::World& world) const;

  bool operator==(const MainCameraIndex&) const = default;
};

struct RenderWorld {
  /// None: the system camera is the main camera.
  std::optional<MainCameraIndex> main_camera;
  std::vector<app_framework::ecs::Entity> scenes;
};

}  // namespace tarvenapp::render

TARVEN_TYPE_NAME(tarvenapp::render::RenderWorld, "tarvenapp::render::RenderWorld");

#pragma once

// What the render service does on the application world: find the system camera, the
// main camera and the worlds' visual entities, and move the system camera.

#include <cstddef>
#include <optional>

#include <Eigen/Core>
#include <Eigen/Geometry>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "tarvenapp/scene/scene_visualization.hpp"

namespace tarvenapp::world_ext {

/// The radius `set_system_camera_view` never goes below.
inline constexpr float kMinViewDistance = 0.05f;

class WorldHelper {
public:
  explicit WorldHelper(app_framework::ecs::World& world) : world_(world) {}

  /// The one entity with `SystemCamera`; none when there are none or several.
  std::optional<app_framework::ecs::Entity> get_system_camera_entity() const;
  /// The system camera while `RenderWorld` records no main camera, else the camera it
  /// records; none when that index names no camera.
  std::optional<app_framework::ecs::Entity> get_main_camera_entity() const;
  /// The `SceneVisualization` of world `world_index`; none past the worlds or for a
  /// scene entity without one.
  std::optional<scene::SceneVisualization> get_scene_visualization(std::size_t world_index) const;

  /// Writes the given parts of the system camera's transform (exactly one system camera
  /// with a transform, else nothing). Its orbit controller keeps its values, so the
  /// controller's next placement may move the camera again.
  void set_system_camera_pose(std::optional<Eigen::Vector3f> position, std::optional<Eigen::Quaternionf> rotation);

  /// Orbits the system camera around `lookat` (angles in degrees, a negative elevation
  /// looks down on it), with u the controller's up axis:
  ///   radius = max(distance, 0.05)  (not a number: 0.05)
  ///   yaw    = azimuth − π/2 (u = ±Z) or azimuth
  ///   pitch  = −elevation − π/2 (u = ±Z) or −elevation
  /// The controller's values and targets take these, and the transform is placed at
  /// once, so the pose is right in this frame and later drags start from it. Needs
  /// exactly one system camera with a transform, a controller and a projection.
  void set_system_camera_view(const Eigen::Vector3f& lookat, float distance, float elevation, float azimuth);

private:
  app_framework::ecs::World& world_;
};

}  // namespace tarvenapp::world_ext

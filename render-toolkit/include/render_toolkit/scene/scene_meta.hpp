#pragma once

// The root of one spawned scene (one world of a batch). `DespawnAllScenes` finds scenes
// by it and the number of them is the number of worlds the render layers are laid out for.
// It brings a transform and the visibility with its inherited flag: visibility is worked
// out down from entities that have a `Visibility`, so without one the scene's meshes and
// lights would never be shown.

#include <filesystem>
#include <optional>
#include <string>
#include <tuple>

#include <Eigen/Core>

#include "app_framework/transform/transform.hpp"
#include "app_framework/transform/visibility.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::scene {

/// One world (copy of the scene) to spawn.
struct SceneInstanceSpec {
  /// The world's translation.
  Eigen::Vector3f offset = Eigen::Vector3f::Zero();
  bool simulate = true;
  bool with_cameras = true;
  bool with_lights = true;
  bool show_infinite_planes = true;
  bool operator==(const SceneInstanceSpec&) const = default;
};

struct SceneMeta {
  using Required = std::tuple<app_framework::transform::Transform, app_framework::transform::Visibility>;

  /// The asset source the scene file was read from; empty for the default source.
  std::string source;
  std::optional<std::filesystem::path> path;
  std::optional<std::string> name;
  SceneInstanceSpec instance;
  bool operator==(const SceneMeta&) const = default;
};

}  // namespace render_toolkit::scene

TARVEN_TYPE_NAME(render_toolkit::scene::SceneMeta, "render_toolkit::scene::SceneMeta");

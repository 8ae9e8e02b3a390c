#pragma once

// Camera components. The application has one free `SystemCamera`; a scene defines
// `SceneCamera`s, one set per world, each with the `WorldId` of its world. A
// `WindowCamera` renders into the window through one editor viewport at a time.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include <Eigen/Core>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/transform/transform.hpp"
#include "tarven_utils/type_name.hpp"

namespace render_toolkit::spawn::camera {

struct SystemCamera {};
struct SceneCamera {};

/// The world a scene camera belongs to.
struct WorldId {
  std::uint32_t value = 0;
  bool operator==(const WorldId&) const = default;
};

struct WindowCamera {
  /// The viewport entity the camera currently renders through.
  std::optional<app_framework::ecs::Entity> owner;
  /// The size (width, height) whose aspect ratio the camera keeps in its viewport.
  std::optional<Eigen::Vector2f> aspect_size;

  /// width ÷ height of `aspect_size`; 1 without one.
  float aspect_ratio() const { return aspect_size ? aspect_size->x() / aspect_size->y() : 1.0f; }
  bool operator==(const WindowCamera&) const = default;
};

/// `local` expressed in the world, as a transform in the frame of `entity`: the local
/// transforms of `entity` and its ancestors applied outwards,
///   t := P ∘ t = (P.t + P.r · (P.s ∘ t.t), P.r · t.r, P.s ∘ t.s).
/// Reads only `Transform`s and `ChildOf`, so it holds for entities spawned this frame.
/// Error "Parent transform not found" when one of them has no `Transform`.
std::expected<app_framework::transform::Transform, std::string> get_global_transform(
    const app_framework::transform::Transform& local, app_framework::ecs::Entity entity,
    const app_framework::ecs::World& world);

}  // namespace render_toolkit::spawn::camera

TARVEN_TYPE_NAME(render_toolkit::spawn::camera::SystemCamera, "render_toolkit::spawn::camera::SystemCamera");
TARVEN_TYPE_NAME(render_toolkit::spawn::camera::SceneCamera, "render_toolkit::spawn::camera::SceneCamera");
TARVEN_TYPE_NAME(render_toolkit::spawn::camera::WorldId, "render_toolkit::spawn::camera::WorldId");
TARVEN_TYPE_NAME(render_toolkit::spawn::camera::WindowCamera, "render_toolkit::spawn::camera::WindowCamera");

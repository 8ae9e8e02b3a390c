#pragma once

// The cameras a viewport can show, as the camera selector lists them: the free camera,
// then every live camera of every spawned world in order.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"

namespace tarvenapp::ui::camera {

struct CameraOption {
  std::string label;
  app_framework::ecs::Entity camera;
  /// The viewport that owns the window camera; none for an unclaimed or image camera.
  std::optional<app_framework::ecs::Entity> owner;
  /// The camera renders into an image (it has no `WindowCamera`).
  bool is_image_output = false;
};

/// "Free" for the free camera, when there is one; then for each world of `RenderWorld`
/// that shows a scene, its live cameras labelled by name, else "Scene Camera {}" with
/// their 1-based place in the scene's list (dead ones keep their number); with two or
/// more worlds each scene label becomes "World {} / {}" with the world's number.
std::vector<CameraOption> camera_options(const app_framework::ecs::World& world);

/// The label of the first option showing `bound`; "Select Camera" when none does.
std::string displayed_camera_label(std::span<const CameraOption> options, std::optional<app_framework::ecs::Entity> bound);

}  // namespace tarvenapp::ui::camera

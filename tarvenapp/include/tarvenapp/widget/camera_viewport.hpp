#pragma once

// Camera-viewport widgets: a UI node over the main camera's picture that shows what one
// scene camera of one world sees (its image target), framed by a white border.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/ecs/world.hpp"
#include "app_framework/ui/node.hpp"

namespace tarvenapp::widget {

/// The border around the shown picture, logical pixels on each side.
inline constexpr float kCameraViewportBorder = 5.0f;

/// Where a widget goes (the node's six lengths) and which camera it shows: camera
/// `camera_index` of world `world_index`.
struct CameraViewportRequest {
  app_framework::ui::Val left, right, top, bottom, width, height;
  std::size_t world_index = 0;
  std::size_t camera_index = 0;
};

struct WidgetError {
  enum class Kind : std::uint8_t {
    /// The request names no world, or no camera in it.
    SensorCamera,
    /// There is no main camera to draw the widget over.
    MainCamera,
  };
  Kind kind;

  /// "failed to get sensor camera", "failed to find selected main camera".
  std::string message() const;
};

/// Spawns the widget: an absolutely placed node with the request's lengths and a white
/// border, showing the scene camera's target, drawn into the main camera's. Changes
/// nothing when it fails.
std::expected<app_framework::ecs::Entity, WidgetError> create_camera_viewport(app_framework::ecs::World& world,
                                                                              const CameraViewportRequest& request);

/// Gives the widget the request's lengths and camera, when it still is a camera
/// viewport (else nothing). Fails, changing nothing, when the request names no camera.
std::expected<void, WidgetError> update_camera_viewport(app_framework::ecs::World& world,
                                                        app_framework::ecs::Entity widget,
                                                        const CameraViewportRequest& request);

}  // namespace tarvenapp::widget

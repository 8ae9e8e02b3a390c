#pragma once

// What the camera drivers' systems share: the frame's gizmo buffer when the gizmo
// plug-in runs, a camera's viewport in logical pixels, the cursor inside its window and
// the degree conversions of the field of view.

#include <optional>

#include <Eigen/Core>

#include "app_framework/app/system_param.hpp"
#include "app_framework/asset/assets.hpp"
#include "app_framework/gizmos/config.hpp"
#include "app_framework/gizmos/gizmo_buffer.hpp"
#include "app_framework/image/image.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window.hpp"

namespace render_toolkit::driver {

/// Degrees ↔ radians as the field-of-view controls convert them.
inline constexpr float kDegreesPerRadian = 57.29578f;
inline constexpr float kRadiansPerDegree = 0.017453292f;

/// The window's cursor (logical pixels) while it lies inside the window.
inline std::optional<Eigen::Vector2f> cursor_inside(const app_framework::window::Window& window) {
  const std::optional<app_framework::window::CursorPosition>& c = window.cursor_position;
  if (!c || c->x < 0 || c->y < 0 || c->x >= window.width() || c->y >= window.height()) return std::nullopt;
  return Eigen::Vector2f(c->x, c->y);
}

/// The default group's gizmo buffer, or null without the gizmo plug-in (what is drawn
/// then goes nowhere).
struct FrameGizmos {
  app_framework::gizmos::GizmoBuffer* buffer = nullptr;
};

/// Where a camera draws, in logical pixels, and the scale factor of its target.
struct LogicalViewport {
  Eigen::Vector2f size;
  float scale_factor = 1.0f;
};

using WindowsQuery = app_framework::ecs::Query<app_framework::window::Window>;

/// The camera's viewport rectangle when it has one, else its whole target; none while
/// the target's size is unknown (a missing window or image, a texture view).
std::optional<LogicalViewport> logical_viewport(const app_framework::render::Camera& camera,
                                                const WindowsQuery& windows,
                                                const app_framework::asset::Assets<app_framework::image::Image>* images);

}  // namespace render_toolkit::driver

template <>
struct app_framework::app::ParamTrait<render_toolkit::driver::FrameGizmos> : StatelessParam {
  static render_toolkit::driver::FrameGizmos get(ecs::World& world, State&, const SystemMeta&) {
    using Buffer = gizmos::Gizmos<gizmos::DefaultGizmoConfigGroup>;
    return {world.contains_resource<Buffer>() ? &world.resource<Buffer>() : nullptr};
  }
};

/*
 * Small helpers relating cameras, windows and the cursor. Viewport and cursor come out in physical
 * pixels, so they can be compared directly.
 */
#include "app_framework/picking/window_viewport.hpp"

namespace app_framework::picking {

std::optional<ecs::Entity> target_window(const render::Camera& camera) {
  if (const auto* target = std::get_if<render::WindowTarget>(&camera.target)) return target->window;
  return std::nullopt;
}

ViewportRect window_viewport(const render::Camera& camera, const window::Window& window) {
  // An explicit viewport is used as it is; otherwise the camera covers the whole window from its
  // top-left corner at (0, 0).
  if (camera.viewport)
    return {{static_cast<float>(camera.viewport->x), static_cast<float>(camera.viewport->y)},
            {static_cast<float>(camera.viewport->width), static_cast<float>(camera.viewport->height)}};
  return {Eigen::Vector2f::Zero(), {static_cast<float>(window.resolution.physical_width),
                                    static_cast<float>(window.resolution.physical_height)}};
}

std::optional<Eigen::Vector2f> physical_cursor(const window::Window& window) {
  // Empty while the window reports no cursor.
  if (!window.cursor_position) return std::nullopt;
  return Eigen::Vector2f(window.cursor_position->x, window.cursor_position->y) * window.resolution.scale_factor();
}

}  // namespace app_framework::picking

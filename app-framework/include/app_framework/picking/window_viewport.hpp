#pragma once

// Where in a window a camera draws: its viewport, or the whole window without one, in
// the window's physical pixels (origin top-left). The cursor is kept in logical pixels,
// so it is scaled by the window's scale factor before it is compared.

#include <optional>

#include <Eigen/Core>

#include "app_framework/ecs/entity.hpp"
#include "app_framework/render/camera.hpp"
#include "app_framework/window/window.hpp"

namespace app_framework::picking {

struct ViewportRect {
  Eigen::Vector2f min = Eigen::Vector2f::Zero();
  Eigen::Vector2f size = Eigen::Vector2f::Zero();
  /// Half-open: the right and bottom edges belong to the next rectangle.
  bool contains(const Eigen::Vector2f& p) const {
    return p.x() >= min.x() && p.y() >= min.y() && p.x() < min.x() + size.x() && p.y() < min.y() + size.y();
  }
};

/// The window the camera renders to, if it renders to one.
std::optional<ecs::Entity> target_window(const render::Camera& camera);

ViewportRect window_viewport(const render::Camera& camera, const window::Window& window);

/// The cursor in the window's physical pixels, while it is inside the window.
std::optional<Eigen::Vector2f> physical_cursor(const window::Window& window);

}  // namespace app_framework::picking

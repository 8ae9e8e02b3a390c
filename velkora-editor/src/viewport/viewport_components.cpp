/*
 * Finds the camera entity a viewport binding currently yields and turns a viewport's logical
 * rectangle into a block of physical window pixels. Both results are optional: an empty one means
 * no camera, or no pixel inside the window.
 */
#include "velkora_editor/viewport/viewport_components.hpp"

#include <algorithm>
#include <cmath>

namespace velkora_editor::viewport {

namespace ecs = app_framework::ecs;

std::optional<ecs::Entity> ViewportCameraBinding::current_camera() const {
  return std::visit(
      [](const auto& binding) -> std::optional<ecs::Entity> {
        using B = std::decay_t<decltype(binding)>;
        if constexpr (std::is_same_v<B, Unbound>)
          return std::nullopt;
        else if constexpr (std::is_same_v<B, Direct>)
          return binding.entity;
        else
          return binding.resolved;
      },
      value);
}

namespace {

/// A scaled coordinate as a pixel index in [0, limit] (a NaN gives 0).
std::uint32_t pixel(float scaled, std::uint32_t limit) {
  if (!(scaled > 0)) return 0;
  // The limit is tested before the cast because converting a float outside the integer's range is
  // undefined.
  return scaled >= static_cast<float>(limit) ? limit : static_cast<std::uint32_t>(scaled);
}

}  // namespace

std::optional<app_framework::render::Viewport> ViewportFrame::logical_to_physical(
    const app_framework::window::WindowResolution& window) const {
  const float s = window.scale_factor();
  // Low edges round down and high edges round up, so partly covered pixels are kept. At scale 1.5,
  // x from 10.5 to 100.5 becomes 15.75 to 150.75, then 15 to 151, a width of 136.
  const std::uint32_t lo_x = pixel(std::floor(rect.min.x * s), window.physical_width);
  const std::uint32_t lo_y = pixel(std::floor(rect.min.y * s), window.physical_height);
  const std::uint32_t hi_x = pixel(std::ceil(rect.max.x * s), window.physical_width);
  const std::uint32_t hi_y = pixel(std::ceil(rect.max.y * s), window.physical_height);
  // Catches empty, inverted and fully off-window rectangles, and keeps the unsigned subtractions
  // below from wrapping.
  if (hi_x <= lo_x || hi_y <= lo_y) return std::nullopt;
  return app_framework::render::Viewport{lo_x, lo_y, hi_x - lo_x, hi_y - lo_y, 0.0f, 1.0f};
}

}  // namespace velkora_editor::viewport

#include "driver_params.hpp"

#include <variant>

namespace render_toolkit::driver {

namespace af = app_framework;

namespace {

/// The target's size in physical pixels and its scale factor.
std::optional<LogicalViewport> physical_target(const af::render::RenderTarget& target, const WindowsQuery& windows,
                                               const af::asset::Assets<af::image::Image>* images) {
  if (const auto* window_target = std::get_if<af::render::WindowTarget>(&target)) {
    const auto window = windows.get(window_target->window);
    if (!window) return std::nullopt;
    const af::window::WindowResolution& r = std::get<0>(*window).resolution;
    return LogicalViewport{{float(r.physical_width), float(r.physical_height)}, r.scale_factor()};
  }
  if (const auto* image_target = std::get_if<af::render::ImageTarget>(&target)) {
    const af::image::Image* image = images ? images->get(image_target->handle.id()) : nullptr;
    if (!image || image_target->scale_factor <= 0) return std::nullopt;
    return LogicalViewport{{float(image->width), float(image->height)}, image_target->scale_factor};
  }
  if (const auto* surfaceless = std::get_if<af::render::SurfacelessTarget>(&target))
    return LogicalViewport{{float(surfaceless->width), float(surfaceless->height)}, 1.0f};
  return std::nullopt;
}

}  // namespace

std::optional<LogicalViewport> logical_viewport(const af::render::Camera& camera, const WindowsQuery& windows,
                                                const af::asset::Assets<af::image::Image>* images) {
  std::optional<LogicalViewport> target = physical_target(camera.target, windows, images);
  if (!target) return std::nullopt;
  if (camera.viewport) target->size = {float(camera.viewport->width), float(camera.viewport->height)};
  target->size /= target->scale_factor;
  return target;
}

}  // namespace render_toolkit::driver

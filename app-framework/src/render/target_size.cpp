#include "app_framework/render/target_size.hpp"

#include "app_framework/asset/assets.hpp"
#include "app_framework/window/window.hpp"

namespace app_framework::render {

std::optional<std::pair<std::uint32_t, std::uint32_t>> physical_target_size(const ecs::World& main,
                                                                            const RenderTarget& target) {
  if (const auto* surfaceless = std::get_if<SurfacelessTarget>(&target))
    return std::pair{surfaceless->width, surfaceless->height};
  if (const auto* image_target = std::get_if<ImageTarget>(&target)) {
    const auto* images = main.get_resource<asset::Assets<image::Image>>();
    const image::Image* image = images ? images->get(image_target->handle.id()) : nullptr;
    if (!image) return std::nullopt;
    return std::pair{image->width, image->height};
  }
  if (const auto* window_target = std::get_if<WindowTarget>(&target)) {
    const window::Window* window = main.get<window::Window>(window_target->window);
    if (!window || !main.has<window::RawWindowHandle>(window_target->window)) return std::nullopt;
    return std::pair{window->resolution.physical_width, window->resolution.physical_height};
  }
  return std::nullopt;
}

}  // namespace app_framework::render

#include "app_framework/render/screenshot.hpp"

#include <stb/stb_image_write.h>

#include "tarven_log/log.hpp"

namespace app_framework::render {

bool write_png(const std::filesystem::path& path, const image::Image& image) {
  const int width = static_cast<int>(image.width), height = static_cast<int>(image.height);
  if (stbi_write_png(path.c_str(), width, height, 4, image.data.data(), width * 4)) return true;
  TARVEN_LOG_ERROR("app_framework::render", "Could not write the screenshot to {}", path.string());
  return false;
}

std::function<void(const ecs::Trigger<ScreenshotCaptured>&, ecs::Commands&)> save_to_disk(std::filesystem::path path) {
  return [path = std::move(path)](const ecs::Trigger<ScreenshotCaptured>& trigger, ecs::Commands&) {
    write_png(path, trigger.event.image);
  };
}

}  // namespace app_framework::render

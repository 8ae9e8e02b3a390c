#include "app_framework/window/window.hpp"

#include <cmath>

namespace app_framework::window {

WindowResolution WindowResolution::logical(float width, float height) {
  WindowResolution r;
  r.set(width, height);
  return r;
}

void WindowResolution::set(float width, float height) {
  physical_width = static_cast<std::uint32_t>(std::lround(std::fmax(width * scale_factor(), 1.0f)));
  physical_height = static_cast<std::uint32_t>(std::lround(std::fmax(height * scale_factor(), 1.0f)));
}

}  // namespace app_framework::window

/*
 * Converts colours between linear RGBA and three sRGB bytes. Alpha is dropped on the way to bytes
 * and set to 1 on the way back.
 */
#include "tarvenapp/ui/scenes/ambient_color.hpp"

#include <cmath>

#include "tarven_utils/float_ops.hpp"

namespace tarvenapp::ui::scenes {

SrgbBytes srgb_bytes(const std::array<float, 3>& srgb) {
  SrgbBytes bytes{};
  // Rounds to the nearest byte and saturates: 0.5 becomes 127.5 and so 128, while 1.2 ends at 255.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = tarven_utils::saturating_cast<std::uint8_t>(std::round(srgb[i] * 255.0f));
  return bytes;
}

SrgbBytes srgb_bytes(const app_framework::render::LinearRgba& color) {
  const std::array<float, 4> srgb = color.to_srgba();
  return srgb_bytes(std::array<float, 3>{srgb[0], srgb[1], srgb[2]});
}

app_framework::render::LinearRgba linear_of_srgb_bytes(const SrgbBytes& bytes) {
  return app_framework::render::LinearRgba::from_srgba(
      {bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, 1.0f});
}

}  // namespace tarvenapp::ui::scenes

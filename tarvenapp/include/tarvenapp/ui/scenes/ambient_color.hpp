#pragma once

// The simple environment's ambient colour as the scenes panel's colour button shows it:
// 8-bit sRGB values of the stored linear colour, and back.

#include <array>
#include <cstdint>

#include "app_framework/render/camera.hpp"

namespace tarvenapp::ui::scenes {

using SrgbBytes = std::array<std::uint8_t, 3>;

/// round(s · 255), saturated to 0 … 255 (NaN 0), of each sRGB-encoded component s.
SrgbBytes srgb_bytes(const std::array<float, 3>& srgb);
/// The bytes of `color`'s sRGB-encoded components; alpha is not shown.
SrgbBytes srgb_bytes(const app_framework::render::LinearRgba& color);

/// The linear colour of sRGB bytes b: each component from b / 255, alpha 1.
app_framework::render::LinearRgba linear_of_srgb_bytes(const SrgbBytes& bytes);

}  // namespace tarvenapp::ui::scenes

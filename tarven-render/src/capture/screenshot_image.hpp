#pragma once

// Which screenshots the framework can deliver, and its RGBA8 pictures as capture images.

#include <expected>
#include <string>

#include "app_framework/image/image.hpp"
#include "tarven_render/capture/capture_result.hpp"

namespace tarven_render::capture {

/// The framework reads back 8-bit RGBA and BGRA textures (sRGB or linear) only; any
/// other format never gets an answer. The error names the format.
std::expected<void, std::string> check_screenshot_format(app_framework::render::TextureFormat format);

/// The captured RGBA8 picture as an Rgba8 image; other formats fail, naming theirs.
std::expected<DynImage, std::string> to_dyn_image(const app_framework::image::Image& image);

}  // namespace tarven_render::capture

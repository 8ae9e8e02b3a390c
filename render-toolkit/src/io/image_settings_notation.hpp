#pragma once

// The engine's image-loader settings as object-notation records: the part of a meta file
// that any image loader's settings would share.

#include <expected>
#include <string>

#include "app_framework/image/image_loader.hpp"
#include "render_toolkit/io/notation.hpp"

namespace render_toolkit::io::texture {

notation::Value image_settings_to_notation(const app_framework::image::ImageLoaderSettings& settings);
std::expected<app_framework::image::ImageLoaderSettings, std::string> image_settings_from_notation(
    const notation::Value& value);

}  // namespace render_toolkit::io::texture

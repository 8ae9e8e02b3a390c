#pragma once

// Image files written through stb_image_write, in the format a path's extension names.

#include <string>

#include "tarven_render/asset/image/image.hpp"

namespace tarvensim_python::render_app {

enum class ImageFormat { Png, Jpeg, Bmp, Tga };

/// The format of `path`'s extension (any letter case): .png, .jpg/.jpeg, .bmp, .tga.
/// Anything else raises IOError "Failed to determine image format: {}".
ImageFormat image_format_of(const std::string& path);

/// Creates or truncates `path` and writes `pixels` in their own layout; a failure
/// raises IOError "Failed to save image to disk: {}".
void write_image(const tarven_render::asset::image::Pixels& pixels, const std::string& path, ImageFormat format);

}  // namespace tarvensim_python::render_app

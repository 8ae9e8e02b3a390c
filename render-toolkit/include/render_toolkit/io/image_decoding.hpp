#pragma once

// Decoding image files into pixels of their own channels and depth (dynamic_image.hpp),
// where the engine's decoder gives only RGBA8 or RGBA32F: grey and 16-bit files take
// their own mip and compression paths.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "app_framework/image/image_loader.hpp"
#include "render_toolkit/io/dynamic_image.hpp"

namespace render_toolkit::io::texture {

/// How the bytes' format is named: an extension or MIME type ("png", "image/jpeg"), or
/// the format itself.
using ImageType = std::variant<std::string, app_framework::image::ImageFormat>;

/// Decodes PNG (8 or 16 bits), JPEG and Radiance HDR (floats) into their own channels;
/// without an image type the format is probed from the bytes. KTX2 is refused with
/// "The image format Ktx2 is not supported"; an unknown extension or MIME type, bytes of
/// another format than the one named, an image of more than 2^28 pixels, or a decoder's
/// failure give their own texts.
std::expected<DynamicImage, std::string> dyn_image_from_buffer(std::span<const std::byte> bytes,
                                                               const std::optional<ImageType>& image_type);

}  // namespace render_toolkit::io::texture

#pragma once

// Decoded pixels with the channels and depth of their file (grey, grey-alpha, RGB or RGBA;
// 8 or 16 bits per channel, or 32-bit floats), before they become an engine image: the
// texture code picks mip and compression paths by pixel type.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app_framework/image/image.hpp"
#include "app_framework/image/image_loader.hpp"

namespace render_toolkit::io::texture {

enum class PixelType { L8, La8, Rgb8, Rgba8, L16, La16, Rgb16, Rgba16, Rgb32F, Rgba32F };

std::uint32_t channel_count(PixelType type);
/// 1, 2 or 4.
std::uint32_t bytes_per_channel(PixelType type);
std::uint32_t bytes_per_pixel(PixelType type);
/// L8, La8, L16 and La16.
bool is_grey(PixelType type);

/// Row-major pixels, rows top to bottom, no row padding; 16-bit and float channels in the
/// machine's byte order. `data` holds width × height pixels of `pixel_type`.
struct DynamicImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelType pixel_type = PixelType::Rgba8;
  std::vector<std::byte> data;

  /// width × height × bytes per pixel.
  std::size_t byte_size() const;
  /// The pixels as RGBA8: grey spreads to R, G and B, missing alpha is opaque, 16-bit
  /// values round to v·255/65535, floats clamp to [0, 1] and round to v·255.
  std::vector<std::byte> to_rgba8() const;
};

/// What the engine's image loader makes of these pixels: RGBA32F for float pixels, RGBA8
/// for the others (16-bit channels reduced as in to_rgba8).
app_framework::image::DecodedImage to_decoded_image(const DynamicImage& image);

/// The engine's standard image of decoded pixels (image_from_decoded): RGBA8 sRGB when
/// `is_srgb`, else RGBA8 linear; RGBA32F for floats. One level, one layer.
app_framework::image::Image standard_image(const DynamicImage& image, bool is_srgb, std::uint32_t asset_usage);

}  // namespace render_toolkit::io::texture

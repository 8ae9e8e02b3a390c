/*
 * Turns a decoded image into an uncompressed texture, with Gaussian-filtered mips when they are
 * asked for. Grey images and requests without mips go straight to standard_image. The rest are
 * widened to four channels, and each level is resized from the one before it and appended to the
 * same buffer. The chain ends before a side could reach zero.
 */
#include <algorithm>
#include <cmath>

#include "io/gaussian_resize.hpp"
#include "io/pixel_channels.hpp"
#include "render_toolkit/io/mipmap.hpp"

namespace render_toolkit::io::texture {

namespace {

using app_framework::render::TextureFormat;

// is_srgb matters for 8-bit pixels alone; 16-bit and float images get the same format either way.
TextureFormat format_of(PixelType rgba, bool is_srgb) {
  switch (rgba) {
    case PixelType::Rgba32F: return TextureFormat::Rgba32Float;
    case PixelType::Rgba16: return TextureFormat::Rgba16Unorm;
    default: return is_srgb ? TextureFormat::Rgba8UnormSrgb : TextureFormat::Rgba8Unorm;
  }
}

/// L = max(1, trunc(log2(min(w, h)))), log2 in 32-bit floats: the chain stops at a
/// shorter side of 2 or 3 pixels.
std::uint32_t level_count(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t shorter = std::min(width, height);
  // Also keeps log2(0), which is minus infinity, away from the integer conversion below.
  if (shorter < 2) return 1;
  // A 256 × 64 image gets 6 levels, with shorter sides 64, 32, 16, 8, 4 and 2; a shorter side of
  // 100 gets 6 as well, ending at 3.
  return std::max(1u, static_cast<std::uint32_t>(std::log2(static_cast<float>(shorter))));
}

// The channel count is fixed at 4, so `level` must have been through with_alpha. Both sides must
// be at least 2, or the target size would be zero.
std::vector<std::byte> halve(PixelType type, std::span<const std::byte> level, std::uint32_t w, std::uint32_t h) {
  switch (bytes_per_channel(type)) {
    case 1: return gaussian_resize<std::uint8_t>(level, w, h, 4, w / 2, h / 2);
    case 2: return gaussian_resize<std::uint16_t>(level, w, h, 4, w / 2, h / 2);
    default: return gaussian_resize<float>(level, w, h, 4, w / 2, h / 2);
  }
}

}  // namespace

app_framework::image::Image build_uncompressed_maybe_mips(DynamicImage decoded_image, bool is_srgb,
                                                          std::uint32_t asset_usage, bool gen_mipmaps) {
  if (!gen_mipmaps || is_grey(decoded_image.pixel_type)) return standard_image(decoded_image, is_srgb, asset_usage);
  DynamicImage rgba = with_alpha(std::move(decoded_image));
  app_framework::image::Image image;
  image.width = rgba.width;
  image.height = rgba.height;
  image.mip_level_count = level_count(rgba.width, rgba.height);
  image.format = format_of(rgba.pixel_type, is_srgb);
  image.asset_usage = asset_usage;
  image.data = std::move(rgba.data);
  image.data.reserve(image.byte_size());
  std::size_t level_start = 0;
  std::uint32_t w = image.width, h = image.height;
  for (std::uint32_t level = 1; level < image.mip_level_count; ++level) {
    // rgba.data has been moved from by now, but pixel_type is still valid to read.
    const std::size_t level_size = std::size_t{w} * h * bytes_per_pixel(rgba.pixel_type);
    const std::vector<std::byte> next =
        halve(rgba.pixel_type, std::span(image.data).subspan(level_start, level_size), w, h);
    image.data.insert(image.data.end(), next.begin(), next.end());
    level_start += level_size;
    // No clamp to 1 is needed, unlike in a chain that runs to 1 × 1, because level_count stops
    // while the shorter side is 2 or 3.
    w /= 2;
    h /= 2;
  }
  return image;
}

}  // namespace render_toolkit::io::texture

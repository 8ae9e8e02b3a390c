/*
 * Turns raw pixel bytes into an image, or reports the first check that fails: dimensions, then
 * data size, then channel count.
 */
#include "tarven_render/asset/image/image.hpp"

#include <limits>

namespace tarven_render::asset::image {

std::expected<Image, ImageError> Image::from_pixels(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                    std::uint32_t height, std::uint8_t channels, bool is_srgb,
                                                    bool keep_in_cpu) {
  // Without this check a 0x5 image would expect 0 bytes and accept an empty span.
  if (width == 0 || height == 0) return std::unexpected(ImageError{ImageError::InvalidDimensions{width, height}});
  // A product past the address space saturates: no buffer can have that length.
  std::size_t expected = 0;
  if (__builtin_mul_overflow(std::size_t{width} * height, std::size_t{channels}, &expected))
    expected = std::numeric_limits<std::size_t>::max();
  // Four bytes for a 2x2 image with 1 channel pass here and fail as InvalidChannels below; five
  // bytes fail here.
  if (pixels.size() != expected) {
    return std::unexpected(ImageError{ImageError::InvalidDataSize{expected, pixels.size(), width, height, channels}});
  }
  if (channels != 3 && channels != 4) return std::unexpected(ImageError{ImageError::InvalidChannels{channels}});
  return Image{Pixels{width, height, channels, {pixels.begin(), pixels.end()}}, std::nullopt, is_srgb, keep_in_cpu};
}

}  // namespace tarven_render::asset::image

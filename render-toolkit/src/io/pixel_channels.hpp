#pragma once

// Typed access to the channels of byte-stored pixels, and the pixel checks and
// conversions the mip and compression paths share.

#include <cstddef>
#include <cstring>
#include <span>

#include "render_toolkit/io/dynamic_image.hpp"

namespace render_toolkit::io::texture {

/// Channel `index` (counted in channels, not bytes) of pixels stored as bytes.
template <typename T>
T read_channel(std::span<const std::byte> data, std::size_t index) {
  T value;
  std::memcpy(&value, data.data() + index * sizeof(T), sizeof(T));
  return value;
}

template <typename T>
void write_channel(std::span<std::byte> data, std::size_t index, T value) {
  std::memcpy(data.data() + index * sizeof(T), &value, sizeof(T));
}

bool is_float(PixelType type);
/// Faults unless `data` holds exactly width × height pixels of the image's type.
void require_whole_pixels(const DynamicImage& image);
/// RGB8, RGB16 and RGB32F gain an opaque alpha channel (255, 65535, 1.0); others stay.
DynamicImage with_alpha(DynamicImage image);

}  // namespace render_toolkit::io::texture

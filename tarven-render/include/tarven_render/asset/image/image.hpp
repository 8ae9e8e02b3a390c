#pragma once

// A client image: pixels a script made, on their way to a render image of the service.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <vector>

#include "tarven_render/asset/image/image_error.hpp"
#include "tarven_utils/type_name.hpp"

namespace tarven_render::asset::image {

/// Decoded 8-bit pixels: rows top to bottom, pixels left to right, channels interleaved.
struct Pixels {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  /// 3 (RGB) or 4 (RGBA).
  std::uint8_t channels = 4;
  std::vector<std::uint8_t> bytes;

  bool operator==(const Pixels&) const = default;
};

/// How a dynamic texture of a launched model is laid out, read by the Python image.
struct TextureDescriptor {
  std::array<std::uint32_t, 4> size_factors{};
  std::uint32_t count = 0;

  bool operator==(const TextureDescriptor&) const = default;
};

struct Image {
  /// None: the service makes an empty 1 × 1 render image, which cannot be updated.
  std::optional<Pixels> pixels;
  /// Not used by the service.
  std::optional<TextureDescriptor> texture_descriptor;
  bool is_srgb = true;
  /// The render image keeps its pixels readable on the CPU after upload.
  bool keep_in_cpu = false;

  bool operator==(const Image&) const = default;

  /// Checks, in this order: both sides non-zero; `pixels` holds width × height ×
  /// channels bytes; 3 or 4 channels. The size check comes first, so a wrong channel
  /// count with a wrong length reports the size.
  static std::expected<Image, ImageError> from_pixels(std::span<const std::uint8_t> pixels, std::uint32_t width,
                                                      std::uint32_t height, std::uint8_t channels, bool is_srgb,
                                                      bool keep_in_cpu);
};

}  // namespace tarven_render::asset::image

TARVEN_TYPE_NAME(tarven_render::asset::image::Image, "tarven_render::asset::image::Image");

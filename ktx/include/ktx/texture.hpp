#pragma once

// A KTX2 texture in memory: the header's fields as the file holds them and each level's
// image data, level 0 (the largest) first. A level holds, for each array layer, each face
// (+X, -X, +Y, -Y, +Z, -Z for a cube) and each depth slice, the rows of texels from the
// top, tightly packed.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "ktx/error.hpp"

namespace ktx {

struct Texture {
  std::uint32_t vk_format = 0;
  std::uint32_t type_size = 0;
  std::uint32_t pixel_width = 0;
  std::uint32_t pixel_height = 0;  ///< 0 for a one-dimensional texture
  std::uint32_t pixel_depth = 0;   ///< 0 unless three-dimensional
  std::uint32_t layer_count = 0;   ///< 0 unless an array
  std::uint32_t face_count = 1;    ///< 6 for a cube map
  std::uint32_t level_count = 1;   ///< levels stored (the header's 0 reads as 1)
  /// The header's supercompression scheme of the file read (0 for a texture made here).
  std::uint32_t supercompression_scheme = 0;
  std::vector<std::vector<std::byte>> levels;

  /// A texture with zeroed storage for every level: base depth 1 and one layer (stored as
  /// depth 0 and layer count 0), `faces` 6 for a cube map or 1. Fails on a format
  /// describe_format does not know, a zero size or level count, more levels than the
  /// full chain, a cube whose faces are not square, or more than 1 GiB of data.
  static std::expected<Texture, Error> create(std::uint32_t vk_format, std::uint32_t width, std::uint32_t height,
                                              std::uint32_t levels, std::uint32_t faces);

  /// Texel edge of `level` along an axis of `base` texels (at least 1).
  static std::uint32_t level_extent(std::uint32_t base, std::uint32_t level);
  /// Bytes of one face (or layer, or slice) image of `level`.
  std::size_t image_size(std::uint32_t level) const;
  /// The image of (level, layer, face); empty when any index is out of range.
  std::span<std::byte> image(std::uint32_t level, std::uint32_t layer, std::uint32_t face);
  std::span<const std::byte> image(std::uint32_t level, std::uint32_t layer, std::uint32_t face) const;
};

}  // namespace ktx

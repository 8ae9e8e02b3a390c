/*
 * Computes level and texture sizes from the header fields alone, without looking at the stored
 * data, so that callers can refuse a texture before allocating. An empty result means an unknown
 * format or a size past the limit, and callers that need to tell these apart look up the format
 * first.
 */
#include "texture_layout.hpp"

#include <algorithm>

#include "ktx/format.hpp"

namespace ktx::detail {

std::optional<std::uint64_t> level_data_size(const Texture& texture, std::uint32_t level) {
  const std::optional<FormatDescription> format = describe_format(texture.vk_format);
  if (!format) return std::nullopt;
  // Each factor is below 2^32 and the running product stays below 2^30 before the next
  // multiplication, so no step overflows 64 bits.
  std::uint64_t size = format->texel_size;
  for (std::uint64_t factor :
       {std::uint64_t(Texture::level_extent(texture.pixel_width, level)),
        std::uint64_t(Texture::level_extent(texture.pixel_height, level)),
        std::uint64_t(Texture::level_extent(texture.pixel_depth, level)), std::uint64_t(std::max(1u, texture.layer_count)),
        std::uint64_t(texture.face_count)}) {
    size *= factor;
    if (size > max_data_size) return std::nullopt;
  }
  return size;
}

std::optional<std::uint64_t> total_data_size(const Texture& texture) {
  std::uint64_t total = 0;
  for (std::uint32_t level = 0; level < texture.level_count; ++level) {
    const std::optional<std::uint64_t> size = level_data_size(texture, level);
    // Both terms are at most 2^30, so the sum cannot overflow. Exactly 1 GiB is still accepted.
    if (!size || total + *size > max_data_size) return std::nullopt;
    total += *size;
  }
  return total;
}

}  // namespace ktx::detail

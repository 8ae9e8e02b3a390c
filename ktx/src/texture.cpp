/*
 * Creates textures and finds single images inside their level data. A level is one contiguous
 * buffer, ordered by layer and then by face, and image cuts out a span by multiplying an index by
 * image_size. The spans point into the texture's own vectors, so they become invalid when a level
 * is resized or the texture is destroyed.
 */
#include "ktx/texture.hpp"

#include <algorithm>
#include <bit>
#include <utility>

#include <fmt/format.h>

#include "ktx/format.hpp"
#include "texture_layout.hpp"

namespace ktx {

std::uint32_t Texture::level_extent(std::uint32_t base, std::uint32_t level) {
  // Shifting a 32-bit value by 32 or more is undefined, hence the guard. A base of 5 gives 5, 2,
  // 1, 1 and so on, and a base of 0, an unused axis, counts as 1.
  return level >= 32 ? 1u : std::max(1u, base >> level);
}

std::size_t Texture::image_size(std::uint32_t level) const {
  const std::optional<FormatDescription> format = describe_format(vk_format);
  if (!format) return 0;
  // The depth is part of the product, so for a three-dimensional texture this covers all slices of
  // the level.
  return std::size_t(format->texel_size) * level_extent(pixel_width, level) * level_extent(pixel_height, level) *
         level_extent(pixel_depth, level);
}

std::span<std::byte> Texture::image(std::uint32_t level, std::uint32_t layer, std::uint32_t face) {
  const std::span<const std::byte> found = std::as_const(*this).image(level, layer, face);
  // Casting away const is valid because this overload runs on a non-const texture, whose bytes are
  // themselves mutable.
  return {const_cast<std::byte*>(found.data()), found.size()};
}

std::span<const std::byte> Texture::image(std::uint32_t level, std::uint32_t layer, std::uint32_t face) const {
  if (level >= levels.size() || layer >= std::max(1u, layer_count) || face >= face_count) return {};
  const std::size_t size = image_size(level);
  // In a cube array, layer 1 and face 2 give image 1 * 6 + 2 = 8.
  const std::size_t index = std::size_t(layer) * face_count + face;
  // The fields are public and may disagree with the buffers, so the end of the image is compared
  // with the bytes actually there.
  if ((index + 1) * size > levels[level].size()) return {};
  return std::span<const std::byte>(levels[level]).subspan(index * size, size);
}

std::expected<Texture, Error> Texture::create(std::uint32_t vk_format, std::uint32_t width, std::uint32_t height,
                                              std::uint32_t levels, std::uint32_t faces) {
  auto invalid = [](std::string detail) {
    return std::unexpected(Error{Error::Kind::InvalidTexture, std::move(detail)});
  };
  const std::optional<FormatDescription> format = describe_format(vk_format);
  if (!format) return invalid(fmt::format("vkFormat {} is not supported", vk_format));
  if (width == 0 || height == 0) return invalid(fmt::format("a {} x {} texture has no texels", width, height));
  if (faces != 1 && faces != 6) return invalid(fmt::format("a texture has 1 or 6 faces, not {}", faces));
  if (faces == 6 && width != height) return invalid(fmt::format("cube faces must be square, not {} x {}", width, height));
  const auto full_chain = static_cast<std::uint32_t>(std::bit_width(std::max(width, height)));
  if (levels == 0 || levels > full_chain)
    return invalid(fmt::format("{} levels do not fit a {} x {} texture", levels, width, height));
  Texture texture;
  texture.vk_format = vk_format;
  texture.type_size = format->type_size;
  texture.pixel_width = width;
  texture.pixel_height = height;
  texture.face_count = faces;
  texture.level_count = levels;
  // The limit is checked before any level storage is allocated.
  const std::optional<std::uint64_t> total = detail::total_data_size(texture);
  if (!total) return invalid(fmt::format("a {} x {} texture of {} levels holds more than 1 GiB", width, height, levels));
  texture.levels.resize(levels);
  for (std::uint32_t level = 0; level < levels; ++level)
    texture.levels[level].assign(texture.image_size(level) * faces, std::byte{0});
  return texture;
}

}  // namespace ktx

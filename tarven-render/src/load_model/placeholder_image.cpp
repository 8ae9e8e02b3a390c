/*
 * Makes the images that represent dynamic textures on the client: a single transparent pixel
 * before the model is loaded, then a zero-filled image of the full size once the service has
 * reported the layout.
 */
#include "tarven_render/load_model/placeholder_image.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace tarven_render::load_model {

asset::image::Image dynamic_texture_stand_in() {
  constexpr std::array<std::uint8_t, 4> kTransparentBlack{0, 0, 0, 0};
  // A fixed, valid input: it cannot fail.
  return *asset::image::Image::from_pixels(kTransparentBlack, 1, 1, 4, true, true);
}

std::expected<asset::image::Image, asset::image::ImageError> create_placeholder_image(
    const render_toolkit::io::texture::DynamicTextureEntry& entry) {
  // The image covers the whole atlas: 64 by 32 tiles in 4 columns and 2 rows give 256 by 64
  // pixels, or 65536 bytes with 4 channels.
  const std::uint64_t width = std::uint64_t{entry.width} * entry.atlas_cols;
  const std::uint64_t height = std::uint64_t{entry.height} * entry.atlas_rows;
  const std::vector<std::uint8_t> zeros(width * height * entry.channels, 0);
  auto image = asset::image::Image::from_pixels(zeros, static_cast<std::uint32_t>(width),
                                                static_cast<std::uint32_t>(height), entry.channels, entry.srgb, true);
  // Per-instance textures also record the tile size, the grid and the instance count, since the
  // total size alone doesn't tell where one tile ends.
  if (image && entry.per_instance) {
    image->texture_descriptor =
        asset::image::TextureDescriptor{{entry.width, entry.height, entry.atlas_cols, entry.atlas_rows}, entry.instance_count};
  }
  return image;
}

}  // namespace tarven_render::load_model

#pragma once

// Storing rasterised textures as images.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app_framework/image/image.hpp"

namespace render_toolkit::io::texture {

/// RGBA8 sRGB pixels as an image in the render world only, sampled with
/// texture_sampler(1): the form of rasterised 2-D textures and sky cubes.
app_framework::image::Image render_world_rgba8_srgb(std::vector<std::byte> pixels, std::uint32_t width,
                                                    std::uint32_t height);

/// The image of `width` × `height` generated RGBA8 pixels: through
/// create_d2_image_maybe_compressed when `compress` and both sides are at least 16;
/// otherwise RGBA8 sRGB in the render world only, sampled with texture_sampler(1), with
/// the procedural mip chain when `gen_mipmaps`.
app_framework::image::Image store_generated_d2(std::vector<std::byte> pixels, std::uint32_t width, std::uint32_t height,
                                               bool compress, bool gen_mipmaps);

}  // namespace render_toolkit::io::texture

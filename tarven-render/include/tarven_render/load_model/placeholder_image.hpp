#pragma once

// Client images for the dynamic textures of a launched model: a 1 × 1 stand-in until
// the service has spawned the scene, then an all-zero image of the texture's real size.

#include <expected>

#include "render_toolkit/io/dynamic_texture.hpp"
#include "tarven_render/asset/image/image.hpp"

namespace tarven_render::load_model {

/// 1 × 1, four channels, the pixel (0, 0, 0, 0), sRGB, kept on the CPU.
asset::image::Image dynamic_texture_stand_in();

/// width = tile width × atlas columns, height = tile height × atlas rows, the entry's
/// channel count and sRGB flag, every byte zero, kept on the CPU; with one tile per
/// instance the image records the layout (tile size, grid, instance count) as its
/// texture descriptor. An entry no image can be made of gives the image's error.
std::expected<asset::image::Image, asset::image::ImageError> create_placeholder_image(
    const render_toolkit::io::texture::DynamicTextureEntry& entry);

}  // namespace tarven_render::load_model

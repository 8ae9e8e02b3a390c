#pragma once

// Mip chains of images that stay uncompressed. Each rule has its users and they are not
// interchangeable:
//   gen_procedural_mipmap          rasterised textures: 2 × 2 box filter down to one pixel
//                                  on the longer side;
//   build_uncompressed_maybe_mips  decoded image files: Gaussian resampling, the chain
//                                  stopping at a shorter side of 2 or 3 pixels.
// (Compressed chains are built in block_compression.hpp.)

#include <cstdint>

#include "app_framework/image/image.hpp"
#include "render_toolkit/io/dynamic_image.hpp"

namespace render_toolkit::io::texture {

/// Extends a one-level, one-layer RGBA8 image with its full chain, in place:
/// floor(log2(max(w, h))) + 1 levels, each max(w/2, 1) × max(h/2, 1) of the last, a pixel
/// being trunc(0.25 · (sum of its 2 × 2 source pixels)) per channel, the last row and
/// column repeating at odd sizes. Does nothing to an image without CPU-side pixels.
void gen_procedural_mipmap(app_framework::image::Image& image);

/// The engine image of a decoded file. Without `gen_mipmaps`, or for grey and grey-alpha
/// pixels, the standard conversion (one level). Otherwise RGBA8 (sRGB when `is_srgb`),
/// RGBA16 unorm or RGBA32F with L = max(1, trunc(log2(min(w, h)))) levels, each the last
/// halved (integer division) through a Gaussian filter.
app_framework::image::Image build_uncompressed_maybe_mips(DynamicImage decoded_image, bool is_srgb,
                                                          std::uint32_t asset_usage, bool gen_mipmaps);

}  // namespace render_toolkit::io::texture

/*
 * Turns RGBA8 pixels into a compressed image, with or without mips, and falls back to plain RGBA8
 * sRGB when a side is under 16 or when compression with mips fails.
 */
#include "generated_texture.hpp"
#include "render_toolkit/io/block_compression.hpp"
#include "render_toolkit/io/mipmap.hpp"
#include "render_toolkit/io/texture_sampler.hpp"

namespace render_toolkit::io::texture {

using app_framework::image::Image;
using app_framework::image::RenderAssetUsages;

Image create_d2_image_maybe_compressed(std::vector<std::byte> pixels, std::uint32_t width, std::uint32_t height,
                                       bool gen_mipmaps) {
  Image image;
  if (width < 16 || height < 16) {
    image = render_world_rgba8_srgb(std::move(pixels), width, height);
    if (gen_mipmaps) gen_procedural_mipmap(image);
  } else if (gen_mipmaps) {
    // The pixels are moved into the call; on failure its error value is the pixel vector handed
    // back, which the fallback below stores.
    auto texture = compress_rgba8_raw_to_gpu_with_mips(std::move(pixels), width, height, true);
    image = texture ? image_from_compressed(std::move(*texture), RenderAssetUsages::RenderWorld)
                    : render_world_rgba8_srgb(std::move(texture.error()), width, height);
  } else {
    image = image_from_compressed(compress_rgba8_to_gpu(pixels, width, height, true), RenderAssetUsages::RenderWorld);
  }
  // Set after the branches so that each path ends with the same usage and sampler.
  image.asset_usage = RenderAssetUsages::RenderWorld;
  image.sampler = texture_sampler(1);
  return image;
}

}  // namespace render_toolkit::io::texture

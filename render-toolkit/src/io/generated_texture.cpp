/*
 * Wraps generated RGBA8 pixels as images. Larger textures that want compression are handed on
 * whole to create_d2_image_maybe_compressed, the others are built by render_world_rgba8_srgb, and
 * in both cases the pixel vector is moved along.
 */
#include "generated_texture.hpp"

#include "render_toolkit/io/block_compression.hpp"
#include "render_toolkit/io/mipmap.hpp"
#include "render_toolkit/io/texture_sampler.hpp"

namespace render_toolkit::io::texture {

namespace image = app_framework::image;
namespace render = app_framework::render;

image::Image render_world_rgba8_srgb(std::vector<std::byte> pixels, std::uint32_t width, std::uint32_t height) {
  image::Image out;
  out.width = width;
  out.height = height;
  out.format = render::TextureFormat::Rgba8UnormSrgb;
  out.asset_usage = image::RenderAssetUsages::RenderWorld;
  out.sampler = texture_sampler(1);
  out.data = std::move(pixels);
  return out;
}

image::Image store_generated_d2(std::vector<std::byte> pixels, std::uint32_t width, std::uint32_t height, bool compress,
                                bool gen_mipmaps) {
  // Both sides must reach 16: a 64 × 8 texture stays uncompressed even with `compress` set, while
  // 16 × 16 goes on.
  if (compress && width >= 16 && height >= 16)
    return create_d2_image_maybe_compressed(std::move(pixels), width, height, gen_mipmaps);
  image::Image out = render_world_rgba8_srgb(std::move(pixels), width, height);
  // The mip chain is built in place from the finished image, so size, format and data have to be
  // set first.
  if (gen_mipmaps) gen_procedural_mipmap(out);
  return out;
}

}  // namespace render_toolkit::io::texture

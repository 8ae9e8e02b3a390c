/*
 * Converts a client image to the renderer's layout of four bytes per texel, widening three-channel
 * pixels with an opaque alpha.
 */
#include "tarven_render/asset/image/render_image.hpp"

#include <cstring>

namespace tarven_render::asset::image {

namespace af = app_framework;

af::image::Image to_render_image(const Image& image) {
  af::image::Image render;
  if (!image.pixels) return render;
  const Pixels& pixels = *image.pixels;
  render.width = pixels.width;
  render.height = pixels.height;
  // The sRGB flag picks the format only; the bytes are not converted.
  render.format = image.is_srgb ? af::render::TextureFormat::Rgba8UnormSrgb : af::render::TextureFormat::Rgba8Unorm;
  render.asset_usage =
      image.keep_in_cpu ? af::image::RenderAssetUsages::Both : af::image::RenderAssetUsages::RenderWorld;
  const std::size_t texels = std::size_t{pixels.width} * pixels.height;
  render.data.resize(texels * 4);
  // The copy length is width * height * 4, the size that from_pixels requires of four-channel
  // data.
  if (pixels.channels == 4) {
    std::memcpy(render.data.data(), pixels.bytes.data(), render.data.size());
    return render;
  }
  // Texel 2 reads bytes 6 to 8 and writes 8 to 10, then alpha at 11.
  for (std::size_t texel = 0; texel < texels; ++texel) {
    for (std::size_t channel = 0; channel < 3; ++channel)
      render.data[4 * texel + channel] = std::byte{pixels.bytes[3 * texel + channel]};
    render.data[4 * texel + 3] = std::byte{255};
  }
  return render;
}

}  // namespace tarven_render::asset::image

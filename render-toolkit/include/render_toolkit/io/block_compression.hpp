#pragma once

// BC3 (DXT5) compression of RGBA8 pixels before they go to the GPU: 4 × 4 blocks of 16
// bytes, encoded by libsquish with cluster fit and perceptual colour weights (0.2126,
// 0.7152, 0.0722), colour error not weighted by alpha. A side that is not a multiple of 4
// is padded right and below with (0, 0, 0, 0) pixels. Mip chains of compressed images are
// resampled with Catmull-Rom from the previous level and run down to one pixel on the
// longer padded side. Pure functions, safe on any thread.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "app_framework/image/image.hpp"
#include "app_framework/render/texture_descriptor.hpp"
#include "render_toolkit/io/dynamic_image.hpp"

namespace render_toolkit::io::texture {

/// BC3 blocks of every level, largest first.
struct CompressedTexture {
  std::vector<std::byte> data;
  /// Padded width and height, one layer.
  app_framework::render::Extent3d size;
  /// Bc3RgbaUnormSrgb or Bc3RgbaUnorm.
  app_framework::render::TextureFormat format = app_framework::render::TextureFormat::Bc3RgbaUnormSrgb;
  std::uint32_t mip_count = 1;
};

/// One level: (W4 / 4) × (H4 / 4) blocks of the pixels padded to W4 × H4. `pixels` must
/// hold width × height RGBA8 pixels.
CompressedTexture compress_rgba8_to_gpu(std::span<const std::byte> pixels, std::uint32_t width,
                                        std::uint32_t height, bool srgb);

/// The full chain: floor(log2(max(W4, H4))) + 1 levels of max(W4 >> i, 1) × max(H4 >> i, 1),
/// each padded to whole blocks. Hands the buffer back when it is not width × height × 4
/// bytes long (or that size does not fit in 64 bits).
std::expected<CompressedTexture, std::vector<std::byte>> compress_rgba8_raw_to_gpu_with_mips(
    std::vector<std::byte> pixel_buffer, std::uint32_t width, std::uint32_t height, bool srgb);

/// The chain of a decoded image taken as RGBA8 (16-bit and float pixels are compressed
/// from 8-bit values); an image with a side below 16 is handed back unchanged.
std::expected<CompressedTexture, DynamicImage> compress_dynamic_to_gpu_with_mips(DynamicImage decoded_image,
                                                                                 bool srgb);

/// The 2-D image of compressed levels: one layer, copy-source + copy-destination +
/// texture-binding, no view override.
app_framework::image::Image image_from_compressed(CompressedTexture texture, std::uint32_t asset_usage);

/// The stored image of a generated RGBA8 texture, always sRGB, in the render world only,
/// with texture_sampler(1): below 16 pixels on a side an RGBA8 image (with its procedural
/// chain when `gen_mipmaps`); else BC3 with the full chain when `gen_mipmaps`, one BC3
/// level otherwise.
app_framework::image::Image create_d2_image_maybe_compressed(std::vector<std::byte> pixels, std::uint32_t width,
                                                             std::uint32_t height, bool gen_mipmaps);

}  // namespace render_toolkit::io::texture
